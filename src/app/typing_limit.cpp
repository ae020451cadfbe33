#include "typing_limit.h"

#include "typing_rule.h"

#include <QLineEdit>

namespace ortin {

TypingLimitValidator::TypingLimitValidator(QLineEdit* box, int limit)
    : QValidator(box)
    , box_(box)
    , limit_(limit)
    , previousText_(box->text())
{
    box->setValidator(this);
    connect(box, &QLineEdit::textChanged, this, [this](const QString& text) { previousText_ = text; });
}

QValidator::State TypingLimitValidator::validate(QString& input, int&) const
{
    // setText() clears the box's modified state before it validates, so a text the
    // program writes is never taken for typing.
    const bool userEdit = box_->isModified();
    return TypingAllowed(input.size(), previousText_.size(), limit_, userEdit) ? Acceptable : Invalid;
}

}  // namespace ortin
