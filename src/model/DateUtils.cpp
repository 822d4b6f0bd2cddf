/*
 * Turns durations and dates into the texts the screens use and reads dashed date texts back. Today
 * always comes from Clock::Today, and all the date arithmetic goes through ParseDashedDate and
 * QDate.
 */
#include "model/DateUtils.h"

#include "platform/Clock.h"

#include <QRegularExpression>

QString SecondsToText(qint64 seconds) {
    if (seconds < 0) {
        seconds = 0;
    }
    // Sixty itself still takes the seconds-only form: 60 gives "60초", while 61 gives "01분 01초".
    if (seconds <= 60) {
        return QStringLiteral("%1초").arg(seconds, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1분 %2초")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString Today() { return Clock::Today().toString(QStringLiteral("yyyy-MM-dd")); }

QString YearBefore(int years) {
    return QStringLiteral("%1").arg(Clock::Today().addYears(-years).year(), 4, 10, QLatin1Char('0'));
}

QString FirstDayOfYear(int year) { return QStringLiteral("%1-01-01").arg(year); }

QDate ParseDashedDate(const QString& text) {
    // The lookahead rejects a day that is followed by a further digit, so "1-2-345" fails instead
    // of reading day 34; any other text after the day is allowed.
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,4})-(\\d{1,2})-(\\d{1,2})(?!\\d)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch()) {
        return {};
    }
    // Parts out of range, such as month 13, give an invalid QDate.
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

QString DateBefore(const QString& date, int years, int months, int days) {
    QDate d = ParseDashedDate(date);
    if (!d.isValid()) {
        return {};
    }
    if (years > 0) {
        d = d.addYears(-years);
    }
    if (months > 0) {
        d = d.addMonths(-months);
    }
    if (days > 0) {
        d = d.addDays(-days);
    }
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

int DaysSince(const QString& date) {
    const QDate d = ParseDashedDate(date);
    if (!d.isValid()) {
        return 100;
    }
    return static_cast<int>(d.daysTo(Clock::Today()));
}
