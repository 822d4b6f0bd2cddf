#include "screens/common/Shell.h"
