#pragma once
// A limit on what the user types into a line edit that leaves what the program
// writes alone: the program may show a 17-character date-time in a box where the
// user may type only 2 characters.

#include <QString>
#include <QValidator>

class QLineEdit;

namespace ortin {

// Whether a change of the box's text is allowed: texts written by the program
// (`userEdit` false) always are; a user's change is allowed when the new text is at
// most `limit` characters long, or shorter than the text before the change.
bool TypingAllowed(qsizetype newLength, qsizetype previousLength, int limit, bool userEdit);

class TypingLimitValidator : public QValidator {
    Q_OBJECT

public:
    // Installs itself on `box` (which owns it).
    TypingLimitValidator(QLineEdit* box, int limit);

    State validate(QString& input, int& pos) const override;
    int limit() const { return limit_; }

private:
    QLineEdit* box_;
    int limit_;
    QString previousText_;
};

}  // namespace ortin
