#include "ui/refdb/CombineSubsetsDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/Cp1252.h"
#include "core/ResourceTexts.h"
#include "ui/common/WindowPlacement.h"

namespace qv {
namespace {

QString Text(Res id) { return QString::fromStdString(Cp1252ToUtf8(ResText(id))); }
QString Text(const std::string& cp1252) { return QString::fromStdString(Cp1252ToUtf8(cp1252)); }
std::string FromText(const QString& text) { return Utf8ToCp1252(text.toStdString()); }

constexpr std::array<TCombineOperator, 4> kOperators = {TCombineOperator::Add, TCombineOperator::Intersect,
                                                         TCombineOperator::Subtract, TCombineOperator::Replace};

}  // namespace

CombineSubsetsDialog::CombineSubsetsDialog(TCombineSubsetsModel& Model, QWidget* Parent)
    : QDialog(Parent), model_(Model) {
    setWindowTitle(Text(Res::CombineCaption));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* grid = new QGridLayout;
    const Res captions[] = {Res::CombineAdd, Res::CombineIntersect, Res::CombineSubtract, Res::CombineReplace};
    for (std::size_t i = 0; i < kOperators.size(); ++i) {
        choices_[i] = new QRadioButton(Text(captions[i]), this);
        choices_[i]->installEventFilter(this);
        counts_[i] = new QLineEdit(this);
        counts_[i]->setReadOnly(true);
        counts_[i]->setAlignment(Qt::AlignRight);
        counts_[i]->setText(QString::number(Model.Count(kOperators[i])));
        labels_[2 * i] = new QLabel(Text(Res::CombineResult), this);
        labels_[2 * i + 1] = new QLabel(Text(Res::CombinePatterns), this);
        const int row = static_cast<int>(i);
        grid->addWidget(choices_[i], row, 0);
        grid->addWidget(labels_[2 * i], row, 1);
        grid->addWidget(counts_[i], row, 2);
        grid->addWidget(labels_[2 * i + 1], row, 3);
        const TCombineOperator op = kOperators[i];
        connect(choices_[i], &QRadioButton::clicked, this, [this, op] {
            model_.Click(op);
            Refresh();
        });
    }
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons_->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons_);
    Refresh();
}

void CombineSubsetsDialog::Refresh() {
    for (std::size_t i = 0; i < kOperators.size(); ++i) {
        const bool enabled = model_.IsEnabled(kOperators[i]);
        choices_[i]->setEnabled(enabled);
        counts_[i]->setEnabled(enabled);
        labels_[2 * i]->setEnabled(enabled);
        labels_[2 * i + 1]->setEnabled(enabled);
        choices_[i]->setChecked(model_.GetOperator() == kOperators[i]);
    }
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(model_.OkEnabled());
}

bool CombineSubsetsDialog::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::MouseButtonDblClick)
        for (std::size_t i = 0; i < kOperators.size(); ++i)
            if (Watched == choices_[i] && model_.IsEnabled(kOperators[i])) {
                model_.Click(kOperators[i]);
                Refresh();
                accept();
                return true;
            }
    return QDialog::eventFilter(Watched, Event);
}

QString QtSubsetUi::QtFilter(const std::string& Filter) {
    // Pairs of caption and pattern separated by "|": the captions already name their patterns.
    const QStringList parts = Text(Filter).split('|');
    QStringList captions;
    for (int i = 0; i < parts.size(); i += 2) captions << parts[i];
    return captions.join(";;");
}

std::optional<std::string> QtSubsetUi::SaveFileName(const std::string& Filter, const std::string& FileName,
                                                     const std::string& Folder) {
    const QString start = QDir(QString::fromStdString(Folder)).filePath(QFileInfo(QString::fromStdString(FileName)).fileName());
    const QString chosen = QFileDialog::getSaveFileName(owner_, QString(), start, QtFilter(Filter), nullptr,
                                                        QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
}

std::optional<std::string> QtSubsetUi::OpenFileName(const std::string& Filter, const std::string& Folder) {
    const QString chosen =
        QFileDialog::getOpenFileName(owner_, QString(), QString::fromStdString(Folder), QtFilter(Filter));
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
}

std::optional<std::string> QtSubsetUi::InputText(const std::string& Caption, const std::string& Prompt,
                                                 const std::string& Proposal) {
    QInputDialog box(owner_);
    box.setWindowTitle(Text(Caption));
    box.setLabelText(Text(Prompt));
    box.setTextValue(Text(Proposal));
    // The box is no narrower than its title ("Type Subset Description" is longer than the prompt):
    // its field widens it, as the box's layout sets the box's width from its contents.
    if (auto* field = box.findChild<QLineEdit*>()) {
        const QMargins margins = box.contentsMargins() + (box.layout() ? box.layout()->contentsMargins() : QMargins(11, 11, 11, 11));
        field->setMinimumWidth(TitleFittingWidth(box) - margins.left() - margins.right());
    }
    if (box.exec() != QDialog::Accepted) return std::nullopt;
    return FromText(box.textValue());
}

std::optional<TCombineOperator> QtSubsetUi::CombineSubsets(TCombineSubsetsModel& Model) {
    CombineSubsetsDialog dialog(Model, owner_);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return Model.GetOperator();
}

}  // namespace qv
