#pragma once

#include <QString>

// The platform's well-known folders, by the names the rest of the program
// uses: "ROAMING" (per-user application data), "LOCALLOW" (per-user data that
// does not roam) and "PROGRAMFILES" (where the program's own files are
// installed). Any other name gives an empty text.
//
// On Linux "ROAMING" and "LOCALLOW" are both the XDG data home, and
// "PROGRAMFILES" is the share folder of the installation prefix.
QString GetKnownFolder(const QString& name);
