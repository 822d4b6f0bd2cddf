#pragma once

class QApplication;

// Applies the program's one style sheet and font to the whole application.
void ApplySkin(QApplication& app);
