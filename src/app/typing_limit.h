#pragma once
// A limit on what the user types into a line edit that leaves what the program
// writes alone (TypingAllowed, typing_rule.h).

#include <QString>
#include <QValidator>

class QLineEdit;

namespace ortin {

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
