#pragma once

#include "screens/common/Curriculum.h"

#include <QFrame>
#include <QStringList>

#include <functional>
#include <vector>

class IPrompter;
class QToolButton;

// The revision, grade and semester buttons above a unit tree: btnRevise1,
// btnRevise2 ... for the revisions offered (by default "2022" and "2015"), btnGrade1 ... btnGrade16 in panelGrade and
// btnSemester1, btnSemester2 in panelSemester. The choice itself is kept by
// TCurriculumChoice; the bar shows it and reports each change. A screen may
// have a new grade keep the semester chosen (TGradeSemester).
class TCurriculumBar : public QFrame {
    Q_OBJECT
public:
    TCurriculumBar(const QString& programFolder, IPrompter& prompter, QWidget* parent,
                   QStringList revisions = {kRevisionIds.begin(), kRevisionIds.end()},
                   TGradeSemester onGrade = TGradeSemester::First);

    const TCurriculumChoice& choice() const { return m_choice; }
    // Presses a button as the user does (ignored while the bar is locked).
    void btnReviseClick(int index);
    void btnGradeClick(int tag);
    void btnSemesterClick(int index);
    // Hides the revision buttons whose file is missing; false when none is
    // left.
    bool HideMissingRevisions();
    // While this says so (cards are being built) the buttons do nothing.
    void SetBusy(std::function<bool()> busy) { m_busy = std::move(busy); }

Q_SIGNALS:
    void changed(TChoiceChange change);

private:
    bool Busy() const { return m_busy && m_busy(); }
    void ShowChoice();

    TCurriculumChoice m_choice;
    QStringList m_revisions;
    QString m_programFolder;
    IPrompter& m_prompter;
    std::vector<QToolButton*> m_revise;
    std::vector<QToolButton*> m_grades;
    std::vector<QToolButton*> m_semesters;
    QFrame* panelGrade = nullptr;
    QFrame* panelSemester = nullptr;
    std::function<bool()> m_busy;
};
