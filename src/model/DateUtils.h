#pragma once

#include <QDate>
#include <QString>

// Date texts as the server and the screens use them ("yyyy-MM-dd"). "Today"
// always comes from the program's clock (platform/Clock.h).

// "05초" up to a minute, "01분 01초" above.
QString SecondsToText(qint64 seconds);
QString Today();
QString YearBefore(int years);
QString FirstDayOfYear(int year);
// Goes back the given years, then months, then days (each only when greater
// than 0). A month step that lands past the month's end ends on its last
// day. Empty text when the date cannot be read.
QString DateBefore(const QString& date, int years, int months, int days);
// Whole days from the date to today; 100 for an empty or unreadable date.
int DaysSince(const QString& date);

// Reads "yyyy-mm-dd" (one- or two-digit month and day; anything after the day,
// such as a time of day, is ignored). Invalid date when it cannot.
QDate ParseDashedDate(const QString& text);
