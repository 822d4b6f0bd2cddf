/*
 * Makes random demo content: a math problem for each DemoTopic, with five choices and a short
 * answer, and short reading passages. Every random value in the code here comes from a Dice, a
 * seeded xorshift generator, so the same seed and the same call order produce the same problems.
 * Make draws a problem's numbers first and builds both the question text and the answer from them,
 * so the answer is right by construction. Choices spreads wrong values around that answer, and
 * Given shuffles a fixed list of choices. DemoProblem's toJson and fromJson carry a problem
 * through JSON under the keys lines, choices, answer and short.
 */
#include "DemoProblems.h"

#include <QJsonArray>
#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace devserver {

// The seed is spread by a multiply and an add in 32-bit arithmetic, which wraps on overflow. A
// state of 0 would stay 0 under xorshift forever, so it is replaced by 1, and one step is taken
// before the first value is handed out.
Dice::Dice(quint32 seed) : m_state(seed * 2654435761u + 0x9E3779B9u) {
    if (m_state == 0) {
        m_state = 1;
    }
    next();
}

// One xorshift32 step with shifts 13, 17 and 5; a state that is not zero never becomes zero.
quint32 Dice::next() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state;
}

// Both ends are included and hi must not be below lo: range(2, 9) takes next() modulo 8 and adds
// 2.
int Dice::range(int lo, int hi) {
    return lo + static_cast<int>(next() % static_cast<quint32>(hi - lo + 1));
}

// answer is the 1-based index of the right choice, and short holds shortAnswer.
QJsonObject DemoProblem::toJson() const {
    return QJsonObject{{"lines", QJsonArray::fromStringList(lines)},
                       {"choices", QJsonArray::fromStringList(choices)},
                       {"answer", answer},
                       {"short", shortAnswer}};
}

// Missing or mistyped keys give empty lists, answer 0 and an empty short answer instead of an
// error.
DemoProblem DemoProblem::fromJson(const QJsonObject& json) {
    DemoProblem p;
    for (const QJsonValue& v : json.value(QLatin1String("lines")).toArray()) {
        p.lines << v.toString();
    }
    for (const QJsonValue& v : json.value(QLatin1String("choices")).toArray()) {
        p.choices << v.toString();
    }
    p.answer = json.value(QLatin1String("answer")).toInt();
    p.shortAnswer = json.value(QLatin1String("short")).toString();
    return p;
}

namespace {

const QString kMinus = QStringLiteral("\u2212");

// A number as printed in a problem: "−3" with a real minus sign.
QString N(int v) {
    return v < 0 ? kMinus + QString::number(-v) : QString::number(v);
}
// A term after another: "+ 3", "− 3".
QString Term(int v, const QString& unit = {}) {
    // Zero prints as "+ 0"; the optional unit follows the number with no space.
    return (v < 0 ? kMinus : QStringLiteral("+")) + QStringLiteral(" ") + QString::number(std::abs(v)) + unit;
}

QString Degrees(int v) {
    return QString::number(v) + QStringLiteral("°");
}

// Five choices in ascending order around the answer, spaced by step; show
// prints a value. A positive answer gets positive choices only.
DemoProblem Choices(
    QStringList lines, int answer, Dice& dice, int step = 1,
    QString (*show)(int) = [](int v) { return N(v); }) {
    // The answer is placed among four other values, answer + offset × step, with offsets drawn
    // without repeats, so the five values are distinct. For a positive answer, offsets that would
    // make a value zero or negative are dropped, and offsets from 5 upward are added until eight
    // remain: answer 2 with step 1 keeps −1 and 1..4 and adds 5, 6 and 7.
    std::vector<int> values{answer};
    std::vector<int> offsets;
    for (const int offset : {-4, -3, -2, -1, 1, 2, 3, 4}) {
        if (answer <= 0 || answer + offset * step > 0) {
            offsets.push_back(offset);
        }
    }
    for (int offset = 5; offsets.size() < 8; ++offset) {
        offsets.push_back(offset);
    }
    while (values.size() < 5) {
        const int at = dice.range(0, static_cast<int>(offsets.size()) - 1);
        values.push_back(answer + offsets[static_cast<size_t>(at)] * step);
        offsets.erase(offsets.begin() + at);
    }
    // After sorting, answer is the 1-based position of the right value, and the short answer is
    // that value as show prints it.
    std::sort(values.begin(), values.end());
    DemoProblem p;
    p.lines = std::move(lines);
    for (size_t i = 0; i < values.size(); ++i) {
        p.choices << show(values[i]);
        if (values[i] == answer) {
            p.answer = static_cast<int>(i) + 1;
        }
    }
    p.shortAnswer = show(answer);
    return p;
}

// Five given choices, the right one first; they are shuffled.
DemoProblem Given(QStringList lines, QStringList choices, Dice& dice) {
    // A Fisher–Yates shuffle. The right choice is then found again by value, so the choices must
    // be distinct for the answer index to be correct.
    const QString right = choices.front();
    for (int i = choices.size() - 1; i > 0; --i) {
        choices.swapItemsAt(i, dice.range(0, i));
    }
    DemoProblem p;
    p.lines = std::move(lines);
    p.choices = choices;
    p.answer = static_cast<int>(choices.indexOf(right)) + 1;
    p.shortAnswer = right;
    return p;
}

// Writes the exponent as superscript digits, one per decimal digit, so 12 gives ¹². An exponent of
// 1 is left out: x, not x¹.
QString Power(const QString& base, int exponent) {
    static const QString digits =
        QStringLiteral("\u2070\u00b9\u00b2\u00b3\u2074\u2075\u2076\u2077\u2078\u2079");
    QString sup;
    for (const QChar c : QString::number(exponent)) {
        sup += digits.at(c.digitValue());
    }
    return exponent == 1 ? base : base + sup;
}

// Exponent 0 yields 1, which lets PrimeFactors leave a prime out.
int Pow(int base, int exponent) {
    int v = 1;
    for (int i = 0; i < exponent; ++i) {
        v *= base;
    }
    return v;
}

QString Root(int v) {
    return QStringLiteral("\u221a") + QString::number(v);
}

// Each case draws its numbers first and computes the answer from them, so the printed question and
// the answer agree. The step passed to Choices keeps the wrong choices on the same grid as the
// answer.
DemoProblem Make(DemoTopic topic, Dice& d) {
    switch (topic) {
    case DemoTopic::MixedCalc: {
        const int a = d.range(10, 60), b = d.range(2, 9), c = d.range(2, 9), e = d.range(1, 9);
        return Choices({QStringLiteral("다음 식을 계산하면 얼마입니까?"),
                        QStringLiteral("%1 + %2 × %3 − %4").arg(a).arg(b).arg(c).arg(e)},
                       a + b * c - e, d);
    }
    // Counts divisors by trial division up to n: 12 has 1, 2, 3, 4, 6 and 12, so the answer is 6.
    case DemoTopic::Divisors: {
        const int n = d.pick({12, 18, 20, 24, 28, 30, 36, 40, 45, 48, 60, 72});
        int count = 0;
        for (int i = 1; i <= n; ++i) {
            count += n % i == 0;
        }
        return Choices({QStringLiteral("%1의 약수는 모두 몇 개입니까?").arg(n)}, count, d);
    }
    // Step k makes every choice a multiple of the bundle size: with k = 4 and n = 6, the answer 24
    // sits among other multiples of 4.
    case DemoTopic::Correspondence: {
        const int k = d.range(3, 9), n = d.range(4, 12);
        return Choices({QStringLiteral("한 묶음에 연필이 %1자루씩 있습니다.").arg(k),
                        QStringLiteral("묶음의 수를 □, 연필의 수를 △라 할 때,"),
                        QStringLiteral("묶음이 %1개이면 연필은 모두 몇 자루입니까?").arg(n)},
                       k * n, d, k);
    }
    // The listed fractions are already in lowest terms, so reducing the scaled fraction gives them
    // back: 10/15, with g = 5, reduces to 2/3, and the answer is 5.
    case DemoTopic::ReduceFraction: {
        const std::pair<int, int> f =
            d.pick<std::pair<int, int>>({{2, 3}, {3, 4}, {3, 5}, {5, 6}, {4, 7}, {5, 8}});
        const int g = d.range(2, 9);
        return Choices(
            {QStringLiteral("분수 %1/%2를 기약분수로 나타낼 때,").arg(f.first * g).arg(f.second * g),
             QStringLiteral("분모와 분자의 합은 얼마입니까?")},
            f.first + f.second, d);
    }
    // Both fractions share one denominator, so the quotient is c·n ÷ c = n. den is drawn above c·n
    // so that the dividend is a proper fraction: with c = 2 and n = 3, 6/den ÷ 2/den = 3.
    case DemoTopic::FractionDivision: {
        const int c = d.range(2, 5), n = d.range(2, 6), den = d.range(c * n + 1, c * n + 9);
        return Choices({QStringLiteral("%1/%3 ÷ %2/%3의 몫은 얼마입니까?").arg(c * n).arg(c).arg(den)}, n, d);
    }
    // Values are kept in tenths: y = 4 and m = 25 print as 10.0 ÷ 4, and the answer 25 and its
    // neighbours show as 2.5, 2.4, 2.6 and so on.
    case DemoTopic::DecimalDivision: {
        const int y = d.range(2, 9), m = d.range(12, 48);
        return Choices({QStringLiteral("다음 나눗셈을 계산하면 얼마입니까?"),
                        QStringLiteral("%1 ÷ %2").arg(QString::number(y * m / 10.0, 'f', 1)).arg(y)},
                       m, d, 1, [](int v) { return QString::number(v / 10.0, 'f', 1); });
    }
    // A prism whose base has n sides has 3n edges, and a pyramid whose base has n sides has n + 1
    // vertices.
    case DemoTopic::Prism: {
        const int n = d.range(3, 9);
        if (d.chance(50)) {
            return Choices({QStringLiteral("밑면이 %1각형인 각기둥의 모서리는 모두 몇 개입니까?").arg(n)},
                           3 * n, d);
        }
        return Choices({QStringLiteral("밑면이 %1각형인 각뿔의 꼭짓점은 모두 몇 개입니까?").arg(n)}, n + 1,
                       d);
    }
    // n is 2^a·3^b·5^c·7^e with a at least 1; case 0 asks for the sum of the exponents.
    case DemoTopic::PrimeFactors: {
        const int a = d.range(1, 4), b = d.range(0, 3), c = d.range(0, 2), e = d.range(0, 1);
        const int n = Pow(2, a) * Pow(3, b) * Pow(5, c) * Pow(7, e);
        switch (d.range(0, 2)) {
        case 0:
            return Choices({QStringLiteral("%1을 소인수분해하였을 때,").arg(n),
                            QStringLiteral("각 소인수의 지수를 모두 더한 값은?")},
                           a + b + c + e, d);
        // x multiplies the primes whose exponent is odd: 360 = 2³·3²·5 gives x = 10, and 3600 =
        // 60².
        case 1: {
            int x = 1;
            for (const auto& [prime, exponent] : {std::pair{2, a}, {3, b}, {5, c}, {7, e}}) {
                x *= exponent % 2 ? prime : 1;
            }
            return Choices({QStringLiteral("%1에 가장 작은 자연수 x를 곱하여").arg(n),
                            QStringLiteral("어떤 자연수의 제곱이 되게 하려고 한다."),
                            QStringLiteral("이때 x의 값은?")},
                           x, d);
        }
        // m is printed with its factorization, and the divisor count is the product of each
        // exponent plus one: a = 1 and b = c = 0 give 30 = 2·3·5, with 2·2·2 = 8 divisors.
        default: {
            const int m = Pow(2, a) * Pow(3, b + 1) * Pow(5, c + 1);
            return Choices({QStringLiteral("%1을 소인수분해하면 %2 × %3 × %4이다.")
                                .arg(QString::number(m), Power(QStringLiteral("2"), a),
                                     Power(QStringLiteral("3"), b + 1), Power(QStringLiteral("5"), c + 1)),
                            QStringLiteral("%1의 약수의 개수는?").arg(m)},
                           (a + 1) * (b + 2) * (c + 2), d);
        }
        }
    }
    // Each pair is coprime, so gcd(g·x, g·y) = g and the lcm is g·x·y; the lcm choices step by g.
    case DemoTopic::GcdLcm: {
        const int g = d.range(2, 12);
        const auto [x, y] =
            d.pick<std::pair<int, int>>({{2, 3}, {2, 5}, {3, 4}, {3, 5}, {4, 5}, {2, 7}, {3, 7}});
        if (d.chance(50)) {
            return Choices({QStringLiteral("두 수 %1, %2의 최대공약수는?").arg(g * x).arg(g * y)}, g, d);
        }
        return Choices({QStringLiteral("두 수 %1, %2의 최소공배수는?").arg(g * x).arg(g * y)}, g * x * y, d,
                       g);
    }
    // The distance between −a and b is a + b.
    case DemoTopic::Integers: {
        const int a = d.range(1, 9), b = d.range(1, 9);
        return Choices({QStringLiteral("수직선 위에서 %1과 %2에 대응하는 두 점 사이의").arg(N(-a)).arg(b),
                        QStringLiteral("거리는?")},
                       a + b, d);
    }
    // (−a) + (+b) − (−c) = −a + b + c. This can be zero or negative, and then Choices keeps
    // offsets on both sides.
    case DemoTopic::SignedCalc: {
        const int a = d.range(2, 15), b = d.range(2, 15), c = d.range(2, 15);
        return Choices({QStringLiteral("다음을 계산하면?"),
                        QStringLiteral("(%1) + (+%2) − (%3)").arg(N(-a)).arg(b).arg(N(-c))},
                       -a + b + c, d);
    }
    case DemoTopic::ExpressionValue: {
        const int x = d.pick({-3, -2, -1, 2, 3, 4}), b = d.range(2, 7), c = d.range(1, 9);
        return Choices({QStringLiteral("x = %1일 때, %2x − %3의 값은?").arg(N(x)).arg(b).arg(c)}, b * x - c,
                       d);
    }
    // rhs is chosen so that s solves ax − b = cx + rhs, and c < a keeps a − c at least 1. Example:
    // a = 5, c = 2, s = 3, b = 4 give rhs = 5, and 5x − 4 = 2x + 5 has the solution x = 3.
    case DemoTopic::LinearEquation: {
        const int s = d.range(-4, 6), a = d.range(3, 8), c = d.range(1, a - 1), b = d.range(1, 9);
        const int rhs = (a - c) * s - b;
        return Choices(
            {QStringLiteral("일차방정식 %1x − %2 = %3x %4의 해는?").arg(a).arg(b).arg(c).arg(Term(rhs))}, s,
            d, 1, [](int v) { return QStringLiteral("x = ") + N(v); });
    }
    // Neither coordinate can be 0, so the fifth choice, "in no quadrant", is never right. The
    // right quadrant is moved to the front because Given expects it first.
    case DemoTopic::Quadrant: {
        const int a = d.pick({-5, -3, 2, 4, 6}), b = d.pick({-4, -1, 3, 5});
        const int q = a > 0 ? (b > 0 ? 1 : 4) : (b > 0 ? 2 : 3);
        QStringList names;
        for (const int i : {1, 2, 3, 4}) {
            names << QStringLiteral("제%1사분면").arg(i);
        }
        names.move(q - 1, 0);
        names << QStringLiteral("어느 사분면에도 속하지 않는다.");
        DemoProblem p =
            Given({QStringLiteral("점 (%1, %2)는 제몇 사분면 위의 점인가?").arg(N(a), N(b))}, names, d);
        return p;
    }
    // Direct case: y = kx, so x = c gives kc, with choices stepping by k. Inverse case: xy stays
    // a·c·k. Example: a = 3, c = 8, k = 2 print y = 16 at x = 3, and the answer is 48 / 8 = 6.
    case DemoTopic::Proportion: {
        const int k = d.range(2, 6), a = d.range(2, 5), c = d.range(6, 12);
        if (d.chance(50)) {
            return Choices({QStringLiteral("y가 x에 정비례하고, x = %1일 때 y = %2이다.").arg(a).arg(k * a),
                            QStringLiteral("x = %1일 때 y의 값은?").arg(c)},
                           k * c, d, k);
        }
        const int product = a * c * k;
        return Choices({QStringLiteral("y가 x에 반비례하고, x = %1일 때 y = %2이다.").arg(a).arg(c * k),
                        QStringLiteral("x = %1일 때 y의 값은?").arg(c)},
                       product / c, d);
    }
    // With a at most 80 and b at most 70, the third angle lies between 30° and 130°; the choices
    // step by 5°.
    case DemoTopic::TriangleAngle: {
        const int a = d.range(30, 80), b = d.range(20, 70);
        return Choices(
            {QStringLiteral("삼각형의 두 내각의 크기가 각각 %1, %2일 때,").arg(Degrees(a), Degrees(b)),
             QStringLiteral("나머지 한 내각의 크기는?")},
            180 - a - b, d, 5, Degrees);
    }
    // Every listed n gives a whole interior angle, 180·(n − 2)/n: 108 for 5 and 135 for 8. The
    // choices step by 6°.
    case DemoTopic::PolygonAngle: {
        const int n = d.pick({5, 6, 8, 9, 10, 12});
        return Choices({QStringLiteral("정%1각형의 한 내각의 크기는?").arg(n)}, 180 * (n - 2) / n, d, 6,
                       Degrees);
    }
    // 0.ddd… equals d/9, and dividing both parts by gcd(d, 9) reduces it: 3 gives 1/3 and the
    // answer 4, and 6 gives 2/3 and the answer 5.
    case DemoTopic::RepeatingDecimal: {
        const int digit = d.range(1, 8);
        const int g = std::gcd(digit, 9);
        return Choices({QStringLiteral("순환소수 0.%1%1%1…을 기약분수로 나타내면 a/b이다.").arg(digit),
                        QStringLiteral("이때 a + b의 값은?")},
                       digit / g + 9 / g, d);
    }
    case DemoTopic::Monomial: {
        // Choices stay distinct: a·b differs from a + b, and m·n from m + n.
        const int a = d.range(2, 5), b = d.range(3, 6), m = d.range(2, 4),
                  n = m == 2 ? d.pick({1, 3}) : d.range(1, 3);
        const QString x = QStringLiteral("x");
        // The right product, a·b x^(m+n), is listed first for Given; the other choices mix up
        // multiplying and adding the coefficients or the exponents.
        return Given({QStringLiteral("%1 × %2을 간단히 하면?").arg(N(a) + Power(x, m), N(b) + Power(x, n))},
                     {N(a * b) + Power(x, m + n), N(a * b) + Power(x, m * n), N(a + b) + Power(x, m + n),
                      N(a * b + 1) + Power(x, m + n), N(a + b) + Power(x, m * n)},
                     d);
    }
    // (ax + b) − (cx − e) = (a − c)x + (b + e), so p + q = a − c + b + e.
    case DemoTopic::Polynomial: {
        const int a = d.range(3, 9), b = d.range(1, 9), c = d.range(1, 5), e = d.range(1, 9);
        return Choices({QStringLiteral("(%1x + %2) − (%3x − %4)를 간단히 하면").arg(a).arg(b).arg(c).arg(e),
                        QStringLiteral("px + q이다. p + q의 값은?")},
                       a - c + b + e, d);
    }
    // The right side is a·t − b, so the inequality reduces to x > t and the smallest integer is t
    // + 1: t = 2, a = 3, b = 1 print 3x − 1 > 5.
    case DemoTopic::Inequality: {
        const int a = d.range(2, 6), t = d.range(-3, 5), b = d.range(1, 9);
        return Choices({QStringLiteral("일차부등식 %1x − %2 > %3을 만족하는").arg(a).arg(b).arg(N(a * t - b)),
                        QStringLiteral("x의 값 중 가장 작은 정수는?")},
                       t + 1, d);
    }
    // The right sides are built from x and y, so the system solves back to them; y can be zero or
    // negative, which makes pq zero or negative.
    case DemoTopic::LinearSystem: {
        const int x = d.range(1, 7), y = d.range(-3, 6);
        return Choices({QStringLiteral("연립방정식 x + y = %1, x − y = %2의 해가").arg(N(x + y), N(x - y)),
                        QStringLiteral("x = p, y = q일 때, pq의 값은?")},
                       x * y, d);
    }
    // The point's y value is a·k + b, so k is the answer by construction.
    case DemoTopic::LinearFunction: {
        const int a = d.pick({-3, -2, 2, 3, 4}), b = d.range(-5, 5), k = d.range(-3, 5);
        return Choices({QStringLiteral("일차함수 y = %1x %2의 그래프가").arg(N(a), Term(b)),
                        QStringLiteral("점 (k, %1)을 지날 때, k의 값은?").arg(N(a * k + b))},
                       k, d);
    }
    // y = ax − am crosses the x-axis at m and the y-axis at −am: a = 2 and m = 3 give y = 2x − 6
    // and the sum 3 + (−6) = −3.
    case DemoTopic::Intercepts: {
        const int a = d.pick({-3, -2, 2, 3}), m = d.pick({-4, -2, 1, 3, 5});
        return Choices({QStringLiteral("일차함수 y = %1x %2의 그래프의").arg(N(a), Term(-a * m)),
                        QStringLiteral("x절편과 y절편의 합은?")},
                       m - a * m, d);
    }
    // √(a²b) simplifies to a√b because each listed b is square-free: a = 3, b = 2 print √18, and
    // the answer is 5.
    case DemoTopic::SquareRoot: {
        const int a = d.range(2, 6), b = d.pick({2, 3, 5, 6, 7});
        return Choices({QStringLiteral("%1를 a√b 꼴로 나타낼 때, a + b의 값은?").arg(Root(a * a * b)),
                        QStringLiteral("(단, b는 가장 작은 자연수)")},
                       a + b, d);
    }
    // a√b + c√b − √b = (a + c − 1)√b.
    case DemoTopic::RootCalc: {
        const int a = d.range(2, 4), c = d.range(2, 5), b = d.pick({2, 3, 5});
        return Choices({QStringLiteral("%1 + %2 − %3을 간단히 하면 k%3이다.")
                            .arg(Root(a * a * b), Root(c * c * b), Root(b)),
                        QStringLiteral("이때 k의 값은?")},
                       a + c - 1, d);
    }
    // (x + a)(x − b) = x² + (a − b)x − ab, so p − q = a − b + ab.
    case DemoTopic::Expansion: {
        const int a = d.range(1, 8), b = d.range(1, 8);
        return Choices({QStringLiteral("(x + %1)(x − %2)를 전개하면 x² + px + q이다.").arg(a).arg(b),
                        QStringLiteral("이때 p − q의 값은?")},
                       a - b + a * b, d);
    }
    // a is drawn above b, which matches the question's condition a > b.
    case DemoTopic::Factoring: {
        const int b = d.range(1, 6), a = b + d.range(1, 6);
        return Choices(
            {QStringLiteral("x² + %1x + %2를 인수분해하면 (x + a)(x + b)이다.").arg(a + b).arg(a * b),
             QStringLiteral("a > b일 때, a − b의 값은?")},
            a - b, d);
    }
    // The roots r1 < r2 are drawn first and the equation is built from their sum and product; the
    // larger root, r2, is the answer.
    case DemoTopic::QuadraticEquation: {
        const int r1 = d.range(1, 5), r2 = r1 + d.range(1, 6);
        return Choices({QStringLiteral("이차방정식 x² − %1x + %2 = 0의 두 근 중").arg(r1 + r2).arg(r1 * r2),
                        QStringLiteral("큰 근은?")},
                       r2, d, 1, [](int v) { return QStringLiteral("x = ") + N(v); });
    }
    // The vertex of a(x − p)² + q is (p, q); Term(−p) prints the x − p part with the right sign.
    case DemoTopic::QuadraticFunction: {
        const int a = d.pick({-2, -1, 2, 3}), p = d.pick({-3, -2, -1, 1, 2, 4}), q = d.range(-5, 5);
        return Choices({QStringLiteral("이차함수 y = %1(x %2)² %3의 그래프의").arg(N(a), Term(-p), Term(q)),
                        QStringLiteral("꼭짓점의 좌표가 (m, n)일 때, m + n의 값은?")},
                       p + q, d);
    }
    // The x coefficient of A − 2B is b − 2(−e) = b + 2e.
    case DemoTopic::PolynomialOps: {
        const int a = d.range(2, 6), b = d.range(1, 7), c = d.range(1, 9), e = d.range(1, 5),
                  f = d.range(1, 9);
        return Choices({QStringLiteral("두 다항식 A = %1x² + %2x − %3, B = x² − %4x + %5에")
                            .arg(a)
                            .arg(b)
                            .arg(c)
                            .arg(e)
                            .arg(f),
                        QStringLiteral("대하여 A − 2B를 간단히 하였을 때, x의 계수는?")},
                       b + 2 * e, d);
    }
    // By the remainder theorem, the remainder is the value at x = c: c³ + ac − b.
    case DemoTopic::Remainder: {
        const int a = d.range(1, 6), b = d.range(1, 9), c = d.range(1, 3);
        return Choices(
            {QStringLiteral("다항식 x³ + %1x − %2를 x − %3으로 나누었을 때의").arg(a).arg(b).arg(c),
             QStringLiteral("나머지는?")},
            c * c * c + a * c - b, d);
    }
    // (p + qi)(r − si) = (pr + qs) + (qr − ps)i, and the answer adds the two parts.
    case DemoTopic::ComplexNumber: {
        const int p = d.range(1, 5), q = d.range(1, 5), r = d.range(1, 4), s = d.range(1, 3);
        return Choices({QStringLiteral("(%1 + %2i)(%3 − %4i) = a + bi일 때,").arg(p).arg(q).arg(r).arg(s),
                        QStringLiteral("실수 a, b에 대하여 a + b의 값은?")},
                       p * r + q * s + q * r - p * s, d);
    }
    // α² + β² = (α + β)² − 2αβ = s² − 2p.
    case DemoTopic::RootsSum: {
        const int s = d.range(3, 9), p = d.range(1, 8);
        return Choices({QStringLiteral("이차방정식 x² − %1x + %2 = 0의 두 근을 α, β라 할 때,").arg(s).arg(p),
                        QStringLiteral("α² + β²의 값은?")},
                       s * s - 2 * p, d);
    }
    // a^m × a^n ÷ a^k = a^(m+n−k).
    case DemoTopic::Exponent: {
        const int a = d.pick({2, 3}), m = d.range(3, 7), n = d.range(2, 5), k = d.range(1, 4);
        const QString base = QString::number(a);
        return Choices({QStringLiteral("%1 × %2 ÷ %3을").arg(Power(base, m), Power(base, n), Power(base, k)),
                        QStringLiteral("%1의 거듭제곱으로 나타낼 때, 지수는?").arg(a)},
                       m + n - k, d);
    }
    case DemoTopic::Trigonometry: {
        // k + m even, so that the value is a whole number.
        const int k = d.range(2, 6), m = d.range(1, 4) * 2 + k % 2;
        // sin 30° and cos 60° are ½, and tan 45° is 1. k = 3 forces m to be odd, for example 5,
        // and 1.5 + 2.5 + 1 = 5.
        return Choices({QStringLiteral("%1 sin 30° + %2 cos 60° + tan 45°의 값은?").arg(k).arg(m)},
                       (k + m) / 2 + 1, d);
    }
    // The arithmetic term is a + (n − 1)e, with choices stepping by e. The geometric term is
    // a·2^(m−1), with choices stepping by a: a = 3, m = 4 give 24.
    case DemoTopic::Sequence: {
        const int a = d.range(1, 9), e = d.range(2, 6), n = d.range(5, 15);
        if (d.chance(60)) {
            return Choices({QStringLiteral("첫째항이 %1, 공차가 %2인 등차수열의").arg(a).arg(e),
                            QStringLiteral("제%1항은?").arg(n)},
                           a + (n - 1) * e, d, e);
        }
        const int m = d.range(3, 6);
        return Choices(
            {QStringLiteral("첫째항이 %1, 공비가 2인 등비수열의").arg(a), QStringLiteral("제%1항은?").arg(m)},
            a * (1 << (m - 1)), d, a);
    }
    }
    // Reached only for a topic value that no case handles; it returns a fixed, trivial problem.
    return Choices({QStringLiteral("1 + 1의 값은?")}, 2, d);
}

} // namespace

// The public entry point; all the work is done in Make.
DemoProblem MakeDemoProblem(DemoTopic topic, Dice& dice) {
    return Make(topic, dice);
}

// Picks one of four passage templates and fills in random numbers; only the text lines are
// returned, with no question or answer attached.
QStringList MakeDemoPassage(Dice& d) {
    switch (d.range(0, 3)) {
    case 0: {
        const int n = d.range(20, 35), low = d.range(2, 6), high = d.range(3, 7);
        return {
            QStringLiteral("[자료] 어느 중학교 1학년 학생 %1명의 일주일 동안의 독서 시간을 조사하여").arg(n),
            QStringLiteral("나타낸 도수분포표이다. 독서 시간이 2시간 미만인 학생은 %1명이고,").arg(low),
            QStringLiteral("8시간 이상인 학생은 %1명이며, 나머지 학생들의 독서 시간은 2시간 이상").arg(high),
            QStringLiteral("8시간 미만이다. 계급의 크기는 2시간이고 가장 작은 계급은 0시간 이상"),
            QStringLiteral("2시간 미만이다. 이 자료를 보고 물음에 답하시오.")};
    }
    case 1: {
        const int distance = d.range(6, 15), v1 = d.range(10, 16), v2 = d.range(3, 5);
        return {QStringLiteral("[상황] 민수는 집에서 %1 km 떨어진 도서관까지 가는데, 처음에는").arg(distance),
                QStringLiteral("자전거를 타고 시속 %1 km로 가다가 도중에 자전거가 고장 나서").arg(v1),
                QStringLiteral("나머지 거리는 시속 %1 km로 걸어갔다. 집에서 도서관까지 가는 데").arg(v2),
                QStringLiteral("모두 1시간이 걸렸다고 할 때, 다음 물음에 답하시오.")};
    }
    case 2: {
        const int side = d.range(12, 30), cut = d.range(2, 5);
        return {QStringLiteral("[그림 설명] 한 변의 길이가 %1 cm인 정사각형 모양의 종이의 네 귀퉁이에서")
                    .arg(side),
                QStringLiteral("한 변의 길이가 %1 cm인 정사각형을 잘라 내고, 남은 부분을 접어").arg(cut),
                QStringLiteral("뚜껑이 없는 직육면체 모양의 상자를 만들었다. 상자의 밑면은"),
                QStringLiteral("정사각형이고, 높이는 잘라 낸 정사각형의 한 변의 길이와 같다.")};
    }
    default: {
        const int price = d.range(8, 20) * 100, count = d.range(10, 30), discount = d.pick({10, 20, 25});
        return {QStringLiteral("[안내문] 학교 앞 문구점에서 공책 한 권을 %1원에 팔고 있다.").arg(price),
                QStringLiteral("이번 주에는 공책을 %1권 이상 사면 전체 금액의 %2%를 할인해 준다.")
                    .arg(count)
                    .arg(discount),
                QStringLiteral("학급 임원들은 학급 문고에 둘 공책을 사려고 한다. 이 안내문을 읽고"),
                QStringLiteral("다음 물음에 답하시오.")};
    }
    }
}

} // namespace devserver
