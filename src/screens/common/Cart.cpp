/*
 * Picks a select-mark click's action by priority: removal first, then refusal of mixed sources,
 * then Shift ranges, else one add.
 */
#include "screens/common/Cart.h"

TCartClick DecideCartClick(const TCartClickInput& input) {
    if (input.cardSelected) {
        return TCartClick::Remove;
    }
    if (!input.cartEmpty && input.cardIsLocal != input.cartIsLocal) {
        return TCartClick::RefuseMixed;
    }
    if (input.shift && input.lastSingleSlot >= 0) {
        return TCartClick::AddRange;
    }
    return TCartClick::AddOne;
}
