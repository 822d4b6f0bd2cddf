#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <initializer_list>

namespace devserver {

// A small deterministic random source, so that the demo content is the same
// on every machine and every start.
class Dice {
public:
    explicit Dice(quint32 seed);
    quint32 next();
    // lo ... hi, both included.
    int range(int lo, int hi);
    bool chance(int percent) { return range(0, 99) < percent; }
    template <typename T> T pick(std::initializer_list<T> items) {
        return items.begin()[range(0, static_cast<int>(items.size()) - 1)];
    }

private:
    quint32 m_state;
};

// The topics of the demo curriculum; each makes problems of its own kind.
enum class DemoTopic {
    MixedCalc,
    Divisors,
    Correspondence,
    ReduceFraction,
    FractionDivision,
    DecimalDivision,
    Prism,
    PrimeFactors,
    GcdLcm,
    Integers,
    SignedCalc,
    ExpressionValue,
    LinearEquation,
    Quadrant,
    Proportion,
    TriangleAngle,
    PolygonAngle,
    RepeatingDecimal,
    Monomial,
    Polynomial,
    Inequality,
    LinearSystem,
    LinearFunction,
    Intercepts,
    SquareRoot,
    RootCalc,
    Expansion,
    Factoring,
    QuadraticEquation,
    QuadraticFunction,
    PolynomialOps,
    Remainder,
    ComplexNumber,
    RootsSum,
    Exponent,
    Trigonometry,
    Sequence,
};

// One demo exam item: the problem text, five choices with the right one,
// and the short answer.
struct DemoProblem {
    QStringList lines;
    QStringList choices;
    int answer = 0; // 1 ... 5
    QString shortAnswer;

    QJsonObject toJson() const;
    static DemoProblem fromJson(const QJsonObject& json);
};

DemoProblem MakeDemoProblem(DemoTopic topic, Dice& dice);

// A reading passage that several demo exams share: its title line and
// paragraphs.
QStringList MakeDemoPassage(Dice& dice);

} // namespace devserver
