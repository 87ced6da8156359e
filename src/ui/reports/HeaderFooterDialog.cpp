/*
 * Builds a two-tab dialog that edits the header and footer texts, fonts and print switches held in
 * the user settings. The constructor copies the settings into the widgets, and nothing goes back
 * until OK runs Store. Typing, pasting and the field buttons all change an edit's text, so each
 * change passes through Clean. The event filter records which edit last had focus on each page,
 * and InsertField relies on that record because clicking a button can take the focus away.
 */
#include "ui/reports/HeaderFooterDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/HeaderFooterText.h"
#include "core/ResourceTexts.h"
#include "core/UserSettings.h"
#include "ui/common/QtText.h"

namespace qv {

namespace {

// An empty name keeps Qt's default family, and a size of zero or less becomes 10 points.
QFont FontOf(const SettingsFont& f) {
    QFont font;
    if (!f.Name.empty()) font.setFamily(Q(f.Name));
    font.setPointSize(f.Size > 0 ? f.Size : 10);
    font.setBold(f.Bold);
    font.setItalic(f.Italic);
    font.setUnderline(f.Underline);
    font.setStrikeOut(f.StrikeOut);
    return font;
}

void StoreFont(const QFont& font, SettingsFont& f) {
    f.Name = R(font.family());
    // pointSize() is -1 for a font sized in pixels; the stored size is then kept.
    f.Size = font.pointSize() > 0 ? font.pointSize() : f.Size;
    // Height is the size in pixels at 96 dpi, negated: 12 points give -16, 10 points give -13. It
    // uses f.Size, so the size must be assigned first.
    f.Height = -static_cast<std::int32_t>(std::lround(f.Size * 96.0 / 72.0));
    f.Bold = font.bold();
    f.Italic = font.italic();
    f.Underline = font.underline();
    f.StrikeOut = font.strikeOut();
}

}  // namespace

TfrmHeaderFooter::TfrmHeaderFooter(QWidget* Parent) : QDialog(Parent) {
    setWindowTitle(Q(ResText(Res::GoHeaderFooterCaption)));
    setObjectName(QStringLiteral("frmHeaderFooter"));
    const TUserSettings& s = GetUserSettings();
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    layout->addWidget(pages_);
    const QString titles[2] = {QStringLiteral("&Header"), QStringLiteral("&Footer")};
    const QString checks[2] = {QStringLiteral("&Print Header"), QStringLiteral("&Print Footer")};
    const std::string texts[2][3] = {{s.HeaderLeft, s.HeaderCenter, s.HeaderRight},
                                     {s.FooterLeft, s.FooterCenter, s.FooterRight}};
    const QFont fonts[2] = {FontOf(s.HeaderFont), FontOf(s.FooterFont)};
    const bool on[2] = {s.PrintHeader, s.PrintFooter};
    static const char* const kNames[2][3] = {{"memHeaderLeft", "memHeaderCenter", "memHeaderRight"},
                                             {"memFooterLeft", "memFooterCenter", "memFooterright"}};
    for (int page = 0; page < 2; ++page) {
        auto* w = new QWidget(pages_);
        auto* grid = new QGridLayout(w);
        checks_[page] = new QCheckBox(checks[page], w);
        checks_[page]->setChecked(on[page]);
        grid->addWidget(checks_[page], 0, 0, 1, 3);
        auto* buttons = new QVBoxLayout;
        auto* font = new QPushButton(QStringLiteral("F&ont"), w);
        buttons->addWidget(font);
        connect(font, &QPushButton::clicked, this, [this, page] {
            bool ok = false;
            // The three edits of a page share one font, so the first one stands for the page.
            // Cancelling leaves ok false and the font unchanged.
            const QFont chosen = QFontDialog::getFont(&ok, edits_[page][0]->font(), this);
            if (ok) SetPageFont(page, chosen);
        });
        // In the captions the ampersand marks the shortcut key; in the field texts it is a literal
        // part of what gets inserted.
        static const std::pair<const char*, const char*> kFields[] = {
            {"&Time", "&[Time]"}, {"&Date", "&[Date]"}, {"Fil&e", "&[File]"}, {"&User", "&[User]"},
            {"P&age Number", "&[Page]"}, {"Page &x of y", "&[Pages]"}};
        for (const auto& [caption, field] : kFields) {
            auto* b = new QPushButton(QString::fromLatin1(caption), w);
            const QString text = QString::fromLatin1(field);
            connect(b, &QPushButton::clicked, this, [this, page, text] { InsertField(page, text); });
            buttons->addWidget(b);
        }
        buttons->addStretch(1);
        grid->addLayout(buttons, 1, 3, 6, 1);
        const QString labels[3] = {QStringLiteral("&Left:"), QStringLiteral("&Center:"), QStringLiteral("&Right:")};
        for (int column = 0; column < 3; ++column) {
            auto* edit = new QPlainTextEdit(w);
            edit->setObjectName(QString::fromLatin1(kNames[page][column]));
            edit->setFont(fonts[page]);
            edit->setPlainText(Q(texts[page][column]));
            edit->setFixedHeight(48);
            edit->installEventFilter(this);
            // Connected after setPlainText, so loading the stored text does not run Clean.
            connect(edit, &QPlainTextEdit::textChanged, this, [this, edit] { Clean(edit); });
            auto* label = new QLabel(labels[column], w);
            label->setBuddy(edit);
            // Labels take rows 1, 3 and 5 and edits rows 2, 4 and 6, beside the button column that
            // spans all six.
            grid->addWidget(label, 1 + 2 * column, 0, 1, 3);
            grid->addWidget(edit, 2 + 2 * column, 0, 1, 3);
            edits_[page][column] = edit;
        }
        pages_->addTab(w, titles[page]);
    }
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, [this] { Store(); });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Filters the whole text again after a change and rewrites the edit only if something was dropped.
void TfrmHeaderFooter::Clean(QPlainTextEdit* Edit) {
    if (cleaning_) return;
    const QString text = Edit->toPlainText();
    const QString cleaned = Q(FilterHeaderFooterText(R(text)));
    if (cleaned == text) return;
    // setPlainText below emits textChanged again; the flag makes that nested call return at once.
    cleaning_ = true;
    const int caret = Edit->textCursor().position();
    const int removed = static_cast<int>(text.size() - cleaned.size());
    Edit->setPlainText(cleaned);
    QTextCursor c = Edit->textCursor();
    // setPlainText puts the caret at the start, so it is set back by the number of characters
    // removed: caret 5 with 2 removed becomes 3. The clamp keeps it inside the shorter text.
    c.setPosition(std::clamp(caret - removed, 0, static_cast<int>(cleaned.size())));
    Edit->setTextCursor(c);
    cleaning_ = false;
}

void TfrmHeaderFooter::InsertField(int Page, const QString& Field) {
    QPlainTextEdit* edit = edits_[Page][entered_[Page]];
    // Replaces the selection if there is one. Until an edit has had focus, entered_ is 0, the left
    // edit.
    edit->textCursor().insertText(Field);
    edit->setFocus();
}

void TfrmHeaderFooter::SetPageFont(int Page, const QFont& Font) {
    for (QPlainTextEdit* e : edits_[Page]) e->setFont(Font);
}

void TfrmHeaderFooter::Store() {
    TUserSettings& s = GetUserSettings();
    s.PrintHeader = checks_[0]->isChecked();
    s.PrintFooter = checks_[1]->isChecked();
    // Reading the first edit is enough because SetPageFont changes all three together.
    StoreFont(edits_[0][0]->font(), s.HeaderFont);
    StoreFont(edits_[1][0]->font(), s.FooterFont);
    std::string* texts[2][3] = {{&s.HeaderLeft, &s.HeaderCenter, &s.HeaderRight},
                                {&s.FooterLeft, &s.FooterCenter, &s.FooterRight}};
    for (int page = 0; page < 2; ++page)
        for (int column = 0; column < 3; ++column) *texts[page][column] = R(edits_[page][column]->toPlainText());
    accept();
}

bool TfrmHeaderFooter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn)
        for (int page = 0; page < 2; ++page)
            for (int column = 0; column < 3; ++column)
                if (watched == edits_[page][column]) entered_[page] = column;
    // The event is only observed; passing it to the base class lets the edit handle its focus as
    // usual.
    return QDialog::eventFilter(watched, event);
}

}  // namespace qv
