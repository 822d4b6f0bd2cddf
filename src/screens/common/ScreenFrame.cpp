/*
 * Base of the work-area screens: keeps the given context and, by default, uses no key.
 */
#include "screens/common/ScreenFrame.h"

TScreenFrame::TScreenFrame(TScreenContext& context, QWidget* parent) : QFrame(parent), m_context(context) {}

bool TScreenFrame::FrameKeyDown(int, Qt::KeyboardModifiers) { return false; }
