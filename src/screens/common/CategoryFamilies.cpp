#include "screens/common/CategoryFamilies.h"
