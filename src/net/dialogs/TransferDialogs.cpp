#include "net/dialogs/TransferDialogs.h"
