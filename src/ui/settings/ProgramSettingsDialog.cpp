/*
 * Builds the tabbed settings dialog and moves values between its controls and Form, which holds
 * the working copy. The constructor ties controls to fields of Form by pairs of functions, a
 * loader and a storer; LoadPage runs the loaders of one page, ReadPages the storers of the whole
 * dialog. Showing the dialog loads the pages from the user settings; OK reads the controls back
 * and lets Form.Ok decide whether to close. The reset buttons change the user settings directly
 * and then reload. The hint list has no such pair: its handlers change Form.Hints at once and
 * ShowHints redraws it.
 */
#include "ui/settings/ProgramSettingsDialog.h"

#include <algorithm>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/Conversion.h"
#include "core/UserSettings.h"
#include "refdb/ReferenceDatabase.h"
#include "ui/common/QtText.h"
#include "ui/controls/ColorButton.h"
#include "ui/controls/FolderBrowseDialog.h"
#include "ui/controls/Guarded.h"
#include "ui/controls/NumEdit.h"
#include "ui/controls/SpinEdit.h"

namespace qv {

namespace {

using Page = ProgramSettingsForm::Page;

QString Degree(const char* text) { return QString::fromUtf8(text); }

// The order is part of the stored settings: both readout boxes use this list with offset 1, so the
// first entry is saved as 1 and the last as 5. Inserting or moving an entry would change the
// meaning of saved values.
const QStringList kAngleScales = {Degree("\u00B0Theta"), Degree("\u00B02Theta"), Degree("\u00B04Theta"),
                                  Degree("Sin**2(\u00B0Theta)"), Degree("d-spacing [\u00C5]")};

}  // namespace

// Creates the controls and their bindings but puts no settings into them; the values arrive with
// FormShow when the dialog is shown. The helpers below are local lambdas, while the functions they
// register outlive the constructor and so may refer only to members, to widgets or to copies.
TfrmProgramSettings::TfrmProgramSettings(QWidget* owner, TReferenceDatabase& Database, const SettingsStore& Store)
    : QDialog(owner), database_(Database), store_(Store) {
    setWindowTitle(tr("Program Settings"));
    setProperty("helpContext", 80490);
    // The bindings capture s and the fields by reference. They then refer to Form.Shown itself,
    // not to this local name, so they stay valid as long as the dialog does.
    TUserSettings& s = Form.Shown;
    pages_ = new QTabWidget(this);
    pages_->setUsesScrollButtons(false);

    // These three hold the page under construction. The helpers capture them by reference and work
    // on whatever newPage set last, so newPage has to come before the controls of its page.
    QWidget* page = nullptr;
    QFormLayout* form = nullptr;
    Page current = ProgramSettingsForm::pgSimulation;
    // The tabs have to be added in the order of the Page values, because those values are also
    // used as tab indexes, for example in setCurrentIndex(pgSimulation).
    const auto newPage = [&](Page p, const QString& caption, int help) {
        current = p;
        page = new QWidget(pages_);
        page->setProperty("helpContext", help);
        pages_->addTab(page, caption);
    };
    // Loaders are kept per page, so that a single page can be reloaded after its reset. Storers go
    // into one common list, since OK and Reset All read the whole dialog at once. Within a page,
    // both run in the order of the bind calls.
    const auto bind = [&](std::function<void()> load, std::function<void()> store) {
        loaders_[current].push_back(std::move(load));
        storers_.push_back(std::move(store));
    };
    // Ties a number with three decimals to a float field; lo and hi become the limits of the edit.
    // The edit is returned so that a caller can name it or keep it.
    const auto real = [&](QFormLayout* f, const QString& caption, float& field, double lo, double hi) {
        auto* edit = new TRealEdit(page);
        edit->SetMinValue(lo);
        edit->SetMaxValue(hi);
        edit->SetFormatString("%3.3f");
        edit->SetValidate(true);
        edit->setAlignment(Qt::AlignRight);
        f->addRow(caption, edit);
        bind([edit, &field] { edit->SetValue(field); }, [edit, &field] { field = static_cast<float>(edit->Value()); });
        return edit;
    };
    // Works for integer fields of different types: T is taken from the field and the value is cast
    // back to it when stored.
    const auto integer = [&](QFormLayout* f, const QString& caption, auto& field, int lo, int hi, bool spin) {
        TIntegerEdit* edit = spin ? new TIntegerSpinEdit(page) : new TIntegerEdit(page);
        edit->SetMinValue(lo);
        edit->SetMaxValue(hi);
        edit->SetFormatString("%d");
        edit->SetValidate(true);
        edit->setAlignment(Qt::AlignRight);
        f->addRow(caption, edit);
        using T = std::remove_reference_t<decltype(field)>;
        // The stored value is clamped again, so text outside the limits can't reach the field.
        // With limits 1 to 200, an edit value of 0 is stored as 1 and 500 as 200.
        bind([edit, &field] { edit->SetValue(static_cast<std::int32_t>(field)); },
             [edit, &field, lo, hi] { field = static_cast<T>(std::clamp(edit->Value(), lo, hi)); });
        return edit;
    };
    // In a form layout the box gets a row across both columns, without a separate label; in
    // another kind of layout it is simply appended.
    const auto check = [&](QLayout* l, const QString& caption, bool& field) {
        auto* box = new QCheckBox(caption, page);
        if (auto* f = qobject_cast<QFormLayout*>(l)) f->addRow(box);
        else l->addWidget(box);
        bind([box, &field] { box->setChecked(field); }, [box, &field] { field = box->isChecked(); });
        return box;
    };
    // Ties a list to a field whose values run on from offset, in the order of the items.
    const auto combo = [&](QFormLayout* f, const QString& caption, const QStringList& items, auto& field, int offset) {
        auto* box = new QComboBox(page);
        box->addItems(items);
        f->addRow(caption, box);
        using T = std::remove_reference_t<decltype(field)>;
        // With offset 1, a field value of 3 selects index 2, and index 2 is stored as 3 again. If
        // nothing is selected the index is -1, which max turns into 0, so the first entry's value
        // is stored.
        bind([box, &field, offset] { box->setCurrentIndex(static_cast<int>(field) - offset); },
             [box, &field, offset] { field = static_cast<T>(std::max(0, box->currentIndex()) + offset); });
        return box;
    };
    // Puts the button at the bottom right of the page: one stretch pushes it down, the other to
    // the right. The button copies p, because the current page has moved on by the time of the
    // click.
    const auto resetButton = [&](QBoxLayout* l, Page p) {
        auto* reset = new QPushButton(tr("&Reset to Default"), page);
        // The prefix "btnReset" matters: the constructor later collects the buttons by it, to
        // disable them during a conversion.
        reset->setObjectName(QStringLiteral("btnReset%1").arg(static_cast<int>(p)));
        auto* line = new QHBoxLayout;
        line->addStretch();
        line->addWidget(reset);
        l->addStretch();
        l->addLayout(line);
        connect(reset, &QPushButton::clicked, this, Guarded([this, p] { ResetPage(p); }));
    };

    // --- Simulation ------------------------------------------------------------------------------
    newPage(ProgramSettingsForm::pgSimulation, tr("Simulation "), 85010);
    {
        auto* v = new QVBoxLayout(page);
        form = new QFormLayout;
        v->addLayout(form);
        real(form, tr("S&hape parameter:"), s.EtaParameter, 0, 1);
        real(form, Degree("&FWHM [\u00B02Th.]:"), s.HwbParameter, 0.01, 1);
        real(form, Degree("&Start [\u00B02Th.]:"), s.Start2Theta, 0, 180);
        // The name is needed by cmdOKClick, which finds this edit by it to put the focus there.
        real(form, Degree("E&nd [\u00B02Th.]:"), s.End2Theta, 0.1, 180)->setObjectName("redEnd2Th");
        real(form, Degree("Step s&ize [\u00B02Th.]:"), s.Step2Theta, 0.001, 0.1);
        integer(form, tr("&Max. Counts [cts]:"), s.MaxCounts, 100, 100000, false);
        integer(form, tr("&Backgr. Counts [cts]: "), s.BackgroundCounts, 0, 10000, false);
        resetButton(v, ProgramSettingsForm::pgSimulation);
    }

    // --- Graphics --------------------------------------------------------------------------------
    newPage(ProgramSettingsForm::pgGraphics, tr("Graphics"), 85020);
    {
        auto* v = new QVBoxLayout(page);
        auto* columns = new QHBoxLayout;
        v->addLayout(columns);
        auto* left = new QVBoxLayout;
        columns->addLayout(left);
        auto* wheel = new QGroupBox(tr("Color wheel"), page);
        auto* wheelLine = new QHBoxLayout(wheel);
        wheelLine->addWidget(new QLabel(tr("&Start =>"), wheel));
        for (int i = 0; i < kWheelColorCount; ++i) {
            auto* button = new TColorButton(wheel);
            button->setObjectName(QStringLiteral("cpbWheelColor%1").arg(i + 1));
            // Item 0 of the line is the label added just above, so its shortcut leads to the first
            // color button.
            if (i == 0) static_cast<QLabel*>(wheelLine->itemAt(0)->widget())->setBuddy(button);
            wheelLine->addWidget(button);
            // i is copied into both functions, as the loop variable is gone when they run. The
            // colors go through the getter and setter of the settings by index, counted from 0,
            // although the object names count from 1.
            bind([button, &s, i] { button->SetColor(static_cast<TColor>(s.GetWheelColor(i))); },
                 [button, &s, i] { s.SetWheelColor(i, static_cast<std::int32_t>(button->Color())); });
        }
        left->addWidget(wheel);
        form = new QFormLayout;
        left->addLayout(form);
        {
            auto* preview = new TColorButton(page);
            form->addRow(tr("&Preview color:"), preview);
            bind([preview, &s] { preview->SetColor(static_cast<TColor>(s.IPreviewColor)); },
                 [preview, &s] { s.IPreviewColor = static_cast<std::int32_t>(preview->Color()); });
        }
        combo(form, tr("&Toolbar readouts:"), kAngleScales, s.AngleDisplay, 1);
        combo(form, QString(), kAngleScales, s.AngleDisplay2, 1);
        check(form, tr("&Use enhanced metafiles"), s.UseEnhancedMetafiles);
        check(form, tr("Show R-value &graphics"), s.RValueGraphics);
        check(form, tr("Show p&eak hints"), s.ShowReflectionHints);
        check(form, tr("Print &black and white"), s.PrintBlackOnWhite);
        check(form, tr("&Copy black and white"), s.CopyBlackOnWhite);
        auto* scroll = new QGroupBox(tr("Scroll bar increment"), page);
        auto* scrollForm = new QFormLayout(scroll);
        integer(scrollForm, tr("Small cha&nge:"), s.ScrollbarSmallChange, 1, 200, true);
        integer(scrollForm, tr("&Large change:"), s.ScrollbarLargeChange, 10, 1000, true);
        left->addWidget(scroll);
        auto* copy = new QGroupBox(tr("Copy to clipboard"), page);
        auto* copyLine = new QVBoxLayout(copy);
        auto* copyGroup = new QButtonGroup(copy);
        for (const QString& caption : {tr("&Both Graphics"), tr("&Main Graphics"), tr("&Additional Graphics")}) {
            auto* radio = new QRadioButton(caption, copy);
            // The id is the number of buttons already in the group, so the three get 0, 1 and 2 in
            // the order of their captions. The binding below relies on these ids.
            copyGroup->addButton(radio, copyGroup->buttons().size());
            copyLine->addWidget(radio);
        }
        // A stored value outside 0 to 2 is clamped before the lookup, since button() returns null
        // for an unknown id. In the other direction checkedId() is -1 when nothing is checked,
        // which is stored as the first choice.
        bind([copyGroup, &s] { copyGroup->button(std::clamp<int>(s.CopyGraphics, 0, 2))->setChecked(true); },
             [copyGroup, &s] { s.CopyGraphics = IntToCopyGraphics(std::max(0, copyGroup->checkedId())); });
        left->addWidget(copy);

        auto* hints = new QGroupBox(tr("Statusbar and hints display"), page);
        auto* hintLine = new QHBoxLayout(hints);
        clbHintDisplay_ = new QListWidget(hints);
        clbHintDisplay_->setObjectName("clbHintDisplay");
        clbHintDisplay_->setDragDropMode(QAbstractItemView::InternalMove);
        hintLine->addWidget(clbHintDisplay_);
        auto* hintButtons = new QVBoxLayout;
        btnUp_ = new QPushButton(tr("M&ove Up"), hints);
        btnDown_ = new QPushButton(tr("Mo&ve Down"), hints);
        btnShow_ = new QPushButton(tr("Sho&w"), hints);
        btnHide_ = new QPushButton(tr("&Hide"), hints);
        for (QPushButton* b : {btnUp_, btnDown_, btnShow_, btnHide_}) hintButtons->addWidget(b);
        hintButtons->addStretch();
        hintLine->addLayout(hintButtons);
        columns->addWidget(hints, 1);
        // Makes the click handler of a list button from a member function of PeakHintList: the
        // operation changes Form.Hints, then ShowHints redraws the list and updates which buttons
        // are enabled.
        const auto hintAction = [this](void (PeakHintList::*op)()) {
            return Guarded([this, op] {
                (Form.Hints.*op)();
                ShowHints();
            });
        };
        connect(btnUp_, &QPushButton::clicked, this, hintAction(&PeakHintList::MoveUp));
        connect(btnDown_, &QPushButton::clicked, this, hintAction(&PeakHintList::MoveDown));
        connect(btnShow_, &QPushButton::clicked, this, hintAction(&PeakHintList::Show));
        connect(btnHide_, &QPushButton::clicked, this, hintAction(&PeakHintList::Hide));
        // ShowHints also sets the current row, which raises this signal again; the filling_ test
        // keeps that from coming back here without end.
        connect(clbHintDisplay_, &QListWidget::currentRowChanged, this, [this](int row) {
            if (filling_) return;
            Form.Hints.Select(row);
            ShowHints();
        });
        // Qt raises itemChanged for a new text as well as for a new tick, so the redraw in
        // ShowHints would land here too if filling_ did not stop it.
        connect(clbHintDisplay_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
            if (filling_) return;
            Form.Hints.SetTicked(clbHintDisplay_->row(item), item->checkState() == Qt::Checked);
            ShowHints();
        });
        // Qt reports the target as the row before which the item is placed, counted before the
        // move: dragging the first item behind the third gives start 0 and row 3. Both numbers are
        // handed to Form.Hints.Move unchanged.
        connect(clbHintDisplay_->model(), &QAbstractItemModel::rowsMoved, this,
                [this](const QModelIndex&, int start, int, const QModelIndex&, int row) {
                    if (filling_) return;
                    Form.Hints.Move(start, row);
                    // The redraw is queued because the model is still reporting its move at this
                    // point. ShowHints changes items and the current row, which has to wait until
                    // the view has finished the drop.
                    QMetaObject::invokeMethod(this, [this] { ShowHints(); }, Qt::QueuedConnection);
                });
        resetButton(v, ProgramSettingsForm::pgGraphics);
    }

    // --- General ---------------------------------------------------------------------------------
    newPage(ProgramSettingsForm::pgGeneral, tr("General"), 85030);
    {
        auto* v = new QVBoxLayout(page);
        form = new QFormLayout;
        v->addLayout(form);
        edtFullUserName_ = new QLineEdit(page);
        edtFullUserName_->setObjectName("edtFullUserName");
        form->addRow(tr("Full User &name:"), edtFullUserName_);
        bind([this, &s] { edtFullUserName_->setText(Q(s.FullUserName)); }, [this, &s] { s.FullUserName = R(edtFullUserName_->text()); });
        // Filters each change, whether typed, pasted or loaded. setText raises textChanged again,
        // so the handler runs once more on the filtered text and ends when the filter reports no
        // change. The caret is set last, because setText moves it to the end.
        connect(edtFullUserName_, &QLineEdit::textChanged, this, [this](const QString& text) {
            const FilteredField f = FilterUserNameField(R(text), edtFullUserName_->cursorPosition());
            if (!f.Changed) return;
            edtFullUserName_->setText(Q(f.Text));
            edtFullUserName_->setCursorPosition(f.Caret);
        });
        // Builds an editable folder box with its browse button and ties it to a path and a list of
        // earlier folders. Both are held by reference, so they have to be members of Form.
        const auto folderRow = [&](const QString& caption, const QString& browse, QComboBox*& field, std::string& value,
                                   std::vector<std::string>& history, const QString& title, const char* name) {
            field = new QComboBox(page);
            field->setObjectName(QString::fromLatin1(name));
            field->setEditable(true);
            // Enter must not add the typed text to the list by itself; the entries come from the
            // history, which eventFilter extends.
            field->setInsertPolicy(QComboBox::NoInsert);
            field->setMinimumContentsLength(40);
            auto* button = new QPushButton(browse, page);
            auto* line = new QHBoxLayout;
            line->addWidget(field, 1);
            line->addWidget(button);
            form->addRow(caption, line);
            // The row's field is a layout, not a widget, so the form layout sets no buddy itself.
            // Without this line the shortcut in the caption would lead nowhere.
            static_cast<QLabel*>(form->labelForField(line))->setBuddy(field);
            // The bound functions copy this pointer instead of referring to the parameter.
            QComboBox* f = field;
            // The edit text is set after the entries, because adding the first entry to an empty
            // box selects it and would replace the text.
            bind([f, &value, &history] {
                     f->clear();
                     for (const std::string& item : history) f->addItem(QFileName(item));
                     f->setEditText(QFileName(value));
                 },
                 [f, &value] { value = FileNameOf(f->currentText()); });
            WatchFolderField(field, history, false);
            connect(button, &QPushButton::clicked, this, Guarded([this, f, &history, title] { Browse(f, history, title); }));
        };
        folderRow(tr("Folder for s&ystem files:"), tr("Br&owse..."), cmbPathToSystemFiles_, s.PathToSystemFiles,
                  Form.SystemFolderHistory, tr("Search system files path"), "cmbPathToSystemFiles");
        folderRow(tr("Folder for t&emplates:"), tr("Bro&wse..."), cmbPathToTemplate_, s.TemplateDirectory,
                  Form.TemplateFolderHistory, tr("Search Template Path"), "cmbPathToTemplate");
        check(form, tr("Show status bar &hints"), s.ShowHints);
        check(form, tr("Show &multi line tabs"), s.ShowMultiLine);
        combo(form, tr("&Toolbar draw style:"), {"Standard", "Enhanced", "Flat (Office XP)"}, s.ToolbarDrawStyle, 0);
        check(form, tr("&Generate .BAK files"), s.GenerateBakFiles);
        chkAutoSave_ = check(form, tr("&Auto save"), s.AutoSave);
        speAutoSaveTime_ = integer(form, tr("Auto &save time [minutes]"), s.AutoSaveTime, 1, 120, true);
        connect(chkAutoSave_, &QCheckBox::toggled, this, [this] { ApplyGeneralRules(); });
        chkShowClosingAnimation_ = check(form, tr("Show &closing animation"), s.ShowClosingAnimation);
        integer(form, tr("N&umber of recent files:"), s.NumberOfRecentFiles, 0, 20, true);
        {
            auto* recent = new QGroupBox(tr("Put in Recent Files"), page);
            auto* line = new QHBoxLayout(recent);
            auto* group = new QButtonGroup(recent);
            for (const QString& caption : {tr("Last o&pened files"), tr("Last saved &files")}) {
                auto* radio = new QRadioButton(caption, recent);
                group->addButton(radio, group->buttons().size());
                line->addWidget(radio);
            }
            form->addRow(recent);
            // A stored value other than 0 selects the second button, so a 2 is shown as "Last
            // saved files" and comes back as 1.
            bind([group, &s] { group->button(s.PutInRecentFiles == 0 ? 0 : 1)->setChecked(true); },
                 [group, &s] { s.PutInRecentFiles = std::max(0, group->checkedId()); });
        }
        integer(form, tr("Num&ber of Undo/Redo steps: "), s.NumberOfBackRedoSteps, 1, 40, true);
        resetButton(v, ProgramSettingsForm::pgGeneral);
    }

    // --- Reference Patterns ----------------------------------------------------------------------
    newPage(ProgramSettingsForm::pgReferencePatterns, tr("Reference Patterns"), 85040);
    {
        auto* v = new QVBoxLayout(page);
        form = new QFormLayout;
        v->addLayout(form);
        cmbPathToNewDatabase_ = new QComboBox(page);
        cmbPathToNewDatabase_->setObjectName("cmbPathToNewDatabase");
        cmbPathToNewDatabase_->setEditable(true);
        cmbPathToNewDatabase_->setInsertPolicy(QComboBox::NoInsert);
        cmbPathToNewDatabase_->setMinimumContentsLength(40);
        auto* browse = new QPushButton(tr("&Browse..."), page);
        auto* line = new QHBoxLayout;
        line->addWidget(cmbPathToNewDatabase_, 1);
        line->addWidget(browse);
        auto* caption = new QLabel(tr("&Folder for the converted reference database:"), page);
        caption->setBuddy(cmbPathToNewDatabase_);
        form->addRow(caption);
        form->addRow(line);
        // This path is bound to Form.DatabaseFolderText and not to Form.Shown, so it stays apart
        // from the other settings until Form.Ok handles it.
        bind([this] {
                 cmbPathToNewDatabase_->clear();
                 for (const std::string& item : Form.DatabaseFolderHistory) cmbPathToNewDatabase_->addItem(QFileName(item));
                 cmbPathToNewDatabase_->setEditText(QFileName(Form.DatabaseFolderText));
             },
             [this] { Form.DatabaseFolderText = FileNameOf(cmbPathToNewDatabase_->currentText()); });
        WatchFolderField(cmbPathToNewDatabase_, Form.DatabaseFolderHistory, true);
        connect(browse, &QPushButton::clicked, this, Guarded([this] { BrowseDatabase(); }));
        integer(form, tr("&Number of visible patterns:"), s.VisibleMatches, 0, 20, true);
        check(form, tr("Allo&w database modifications"), s.AllowDatabaseModification);
        {
            auto* views = new QComboBox(page);
            for (EnmSecondaryView view : {svSeparatePatterns, svAllInOne, svCompareMode}) views->addItem(Q(SecondaryViewToStr(view)));
            form->addRow(tr("Additional &view after Search-Match:"), views);
            // The positions 0, 1 and 2 correspond to the stored values 2, 3 and 4. Another stored
            // value, such as 7, selects the last entry and is saved as 4. Both mappings have to
            // follow the order in which the views were added.
            bind([views, &s] { views->setCurrentIndex(s.AdditionalView == 2 ? 0 : s.AdditionalView == 3 ? 1 : 2); },
                 [views, &s] { s.AdditionalView = IntToView(views->currentIndex() == 0 ? 2 : views->currentIndex() == 1 ? 3 : 4); });
            auto* doubleClick = new QComboBox(page);
            doubleClick->addItems({"Show Pattern", "Accept Candidate"});
            form->addRow(tr("On double clic&k in Candidate list:"), doubleClick);
            // The first entry stands for true and the second for false, so the two captions can't
            // be swapped without changing this pair.
            bind([doubleClick, &s] { doubleClick->setCurrentIndex(s.SearchMatchShowPattern ? 0 : 1); },
                 [doubleClick, &s] { s.SearchMatchShowPattern = doubleClick->currentIndex() == 0; });
        }
        auto* properties = new QPushButton(tr("Database &Properties..."), page);
        properties->setObjectName("btnDatabaseProperties");
        auto* propertiesLine = new QHBoxLayout;
        propertiesLine->addWidget(properties);
        propertiesLine->addStretch();
        v->addLayout(propertiesLine);
        connect(properties, &QPushButton::clicked, this, Guarded([this] { cmdDatabasePropertiesClick(); }));
        // The database conversion panel goes here.
        auto* conversion = new QWidget(page);
        // The loop at the end of this page compares against this widget to leave it out of
        // databaseControls_, so the panel stays usable while a conversion runs.
        conversion->setObjectName("pnlDatabaseConversion");
        conversionPanel_ = new QVBoxLayout(conversion);
        conversionPanel_->setContentsMargins(0, 0, 0, 0);
        v->addWidget(conversion);
        resetButton(v, ProgramSettingsForm::pgReferencePatterns);
        // A running conversion writes into the folder of this page and reopens the database there:
        // the folder, its browser, the database's properties and the other settings wait for it.
        for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w != conversion) databaseControls_.push_back(w);
    }

    // --- Automatic Processing --------------------------------------------------------------------
    newPage(ProgramSettingsForm::pgAutomaticProcessing, tr("Automatic Processing"), 85050);
    {
        auto* v = new QVBoxLayout(page);
        auto* divergence = new QGroupBox(tr("Divergence slit conversion"), page);
        auto* divForm = new QFormLayout(divergence);
        cmbDivConversion_ = new QComboBox(divergence);
        cmbDivConversion_->setObjectName("cmbDivConversion");
        cmbDivConversion_->addItems({"None", "Automatic to Fixed", "Fixed to Automatic"});
        divForm->addRow(tr("&Conversion:"), cmbDivConversion_);
        cmbDivConversionPSName_ = new QComboBox(divergence);
        cmbDivConversionPSName_->setObjectName("cmbDivConversionPSName");
        divForm->addRow(tr("Para&meter set:"), cmbDivConversionPSName_);
        v->addWidget(divergence);
        // The conversion has to be selected before the sets are listed, as ShowConversionSets
        // reads it from the box.
        bind([this, &s] {
                 cmbDivConversion_->setCurrentIndex(std::clamp<int>(s.DivSlitConversion, 0, 2));
                 ShowConversionSets();
             },
             [this, &s] {
                 s.DivSlitConversion = IntToDivSlitConversion(std::max(0, cmbDivConversion_->currentIndex()));
                 s.DivSlitConversionParameterSetName = R(cmbDivConversionPSName_->currentText());
             });
        // activated is raised only by the user's choice, not by setCurrentIndex. That is why the
        // loader above calls ShowConversionSets itself, and why no filling_ test is needed here.
        connect(cmbDivConversion_, &QComboBox::activated, this, [this] { ShowConversionSets(); });

        auto* step = new QGroupBox(tr("Step size interpolation"), page);
        auto* stepForm = new QFormLayout(step);
        chkStepSizeInterpolation_ = new QCheckBox(tr("E&xecute"), step);
        chkInterpolateOnlyPSD_ = new QCheckBox(tr("Interpolate &PSD scans only"), step);
        cmbStepSizeIntPSName_ = new QComboBox(step);
        cmbStepSizeIntPSName_->setObjectName("cmbStepSizeIntPSName");
        stepForm->addRow(chkStepSizeInterpolation_);
        stepForm->addRow(chkInterpolateOnlyPSD_);
        stepForm->addRow(tr("Parame&ter set:"), cmbStepSizeIntPSName_);
        v->addWidget(step);
        // Form.Shown already holds the set name when this runs. Setting the check box may raise
        // toggled, whose handler returns because of filling_; otherwise it would overwrite the
        // loaded name with the old text of the box.
        bind([this, &s] {
                 chkStepSizeInterpolation_->setChecked(s.StepSizeInterpolation);
                 chkInterpolateOnlyPSD_->setChecked(s.StepSizeInterpolationOnlyPSD);
                 ShowInterpolationSets();
             },
             [this, &s] {
                 s.StepSizeInterpolation = chkStepSizeInterpolation_->isChecked();
                 s.StepSizeInterpolationOnlyPSD = chkInterpolateOnlyPSD_->isChecked();
                 s.StepSizeInterpolationParameterSetName = R(cmbStepSizeIntPSName_->currentText());
             });
        connect(chkStepSizeInterpolation_, &QCheckBox::toggled, this, [this] {
            if (filling_) return;
            // The chosen name is kept first, since ShowInterpolationSets clears the box and then
            // asks Form for the list with the name from Form.Shown.
            Form.Shown.StepSizeInterpolationParameterSetName = R(cmbStepSizeIntPSName_->currentText());
            ShowInterpolationSets();
        });
        resetButton(v, ProgramSettingsForm::pgAutomaticProcessing);
    }

    // The page control opens on "General"; a page shown gets the focus.
    pages_->setCurrentIndex(ProgramSettingsForm::pgGeneral);
    // Connected after the first page has been chosen, so the handler runs only for later page
    // changes.
    connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
        if (QWidget* p = pages_->widget(index)) p->setFocus();
    });

    auto* ok = new QPushButton(tr("OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    auto* resetAll = new QPushButton(tr("Reset All to &Default"), this);
    resetAll->setObjectName("btnResetAll");
    resetAll->setToolTip(tr("Reset all parameters to default values"));
    connect(ok, &QPushButton::clicked, this, Guarded([this] { cmdOKClick(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(resetAll, &QPushButton::clicked, this, Guarded([this] { cmdResetAllClick(); }));
    windowButtons_ = {ok, cancel, resetAll};
    // Searches the pages as well, since findChildren also looks into nested widgets. A button
    // whose name lacks the prefix would be missed here.
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->objectName().startsWith(QLatin1String("btnReset"))) windowButtons_.push_back(b);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(resetAll);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addLayout(buttons);
}

// Locks the dialog while a conversion runs and frees it afterwards. Cancel is disabled too, but
// Esc and the window's close button still work, which is why reject() and closeEvent() ask
// CanClose. The fields on the other pages stay editable.
void TfrmProgramSettings::SetConversionRunning(bool Running) {
    for (QWidget* w : windowButtons_) w->setEnabled(!Running);
    for (QWidget* w : databaseControls_) w->setEnabled(!Running);
}

// Cancel and Esc both end here. Without a CanClose callback the dialog may be closed at once.
void TfrmProgramSettings::reject() {
    if (CanClose && !CanClose()) return;
    QDialog::reject();
}

// Handles the window's close button. QDialog::closeEvent rejects a dialog that is still visible,
// so reject() asks CanClose a second time, and the callback has to cope with that.
void TfrmProgramSettings::closeEvent(QCloseEvent* event) {
    if (CanClose && !CanClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Loading on show means that edits dropped with Cancel are gone when the same dialog object is
// opened again.
void TfrmProgramSettings::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RunGuarded([this] { FormShow(); });
}

// Brings the five pages back to the user settings and discards edits in the controls.
// cmdResetAllClick uses it as well, so it also has to work while the dialog is visible.
void TfrmProgramSettings::FormShow() {
    for (Page p : {ProgramSettingsForm::pgGraphics, ProgramSettingsForm::pgGeneral, ProgramSettingsForm::pgSimulation,
                   ProgramSettingsForm::pgReferencePatterns, ProgramSettingsForm::pgAutomaticProcessing})
        LoadPage(p);
    if (QWidget* p = pages_->currentWidget()) p->setFocus();
}

// Form takes the values from the user settings first, then the loaders copy them into the
// controls. Controls of other pages are left alone, so resetting one page keeps what was typed on
// the rest.
void TfrmProgramSettings::LoadPage(Page P) {
    Form.LoadPage(P, GetUserSettings(), store_);
    // Setting a control raises the same signals as an edit by the user. The flag lets the handlers
    // tell the two apart; without it, filling the database folder would mark it as changed.
    filling_ = true;
    for (const auto& load : loaders_[P]) load();
    filling_ = false;
    // Comes after the flag is cleared, because ShowHints sets filling_ itself and leaves it false.
    // Called among the loaders, it would end the protection too early.
    if (P == ProgramSettingsForm::pgGraphics) ShowHints();
    if (P == ProgramSettingsForm::pgGeneral) ApplyGeneralRules();
}

// Copies the controls of all pages into Form, whether or not a page was visited. The user settings
// are not touched yet. The dialog has to be loaded beforehand, or empty controls would overwrite
// the values in Form.
void TfrmProgramSettings::ReadPages() {
    for (const auto& store : storers_) store();
}

// Redraws the list from Form.Hints, which decides order, ticks and selection.
void TfrmProgramSettings::ShowHints() {
    filling_ = true;
    const auto& items = Form.Hints.Items();
    // Items are rebuilt only if their number differs. The handlers call this from within signals
    // of the list, so with an equal count the items Qt is working on are reused, not deleted.
    if (clbHintDisplay_->count() != static_cast<int>(items.size())) {
        clbHintDisplay_->clear();
        for (std::size_t i = 0; i < items.size(); ++i) {
            auto* item = new QListWidgetItem(clbHintDisplay_);
            // The items can be dragged but lack ItemIsDropEnabled, so one can be dropped between
            // others but not onto one, which would overwrite it.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        }
    }
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        QListWidgetItem* item = clbHintDisplay_->item(i);
        item->setText(Q(items[i].Name));
        item->setCheckState(items[i].Ticked ? Qt::Checked : Qt::Unchecked);
    }
    clbHintDisplay_->setCurrentRow(Form.Hints.Selected());
    filling_ = false;
    btnShow_->setEnabled(Form.Hints.CanShow());
    btnHide_->setEnabled(Form.Hints.CanHide());
    btnUp_->setEnabled(Form.Hints.CanMoveUp());
    btnDown_->setEnabled(Form.Hints.CanMoveDown());
}

// Fills the parameter sets that match the chosen conversion; Form decides on names, selection and
// enabling.
void TfrmProgramSettings::ShowConversionSets() {
    const SetNameList list = Form.ConversionSets(cmbDivConversion_->currentIndex());
    cmbDivConversionPSName_->clear();
    for (const std::string& name : list.Names) cmbDivConversionPSName_->addItem(Q(name));
    // Has to follow the filling, since the first item added becomes current by itself. An index of
    // -1 would leave the box empty, and the storer would then save an empty name.
    cmbDivConversionPSName_->setCurrentIndex(list.Selected);
    cmbDivConversionPSName_->setEnabled(list.Enabled);
}

// Works like ShowConversionSets, but passes the wanted name along, taken from Form.Shown. Callers
// therefore have to bring that name up to date first; the box itself is cleared here.
void TfrmProgramSettings::ShowInterpolationSets() {
    const bool execute = chkStepSizeInterpolation_->isChecked();
    const SetNameList list = Form.InterpolationSets(execute, Form.Shown.StepSizeInterpolationParameterSetName);
    cmbStepSizeIntPSName_->clear();
    for (const std::string& name : list.Names) cmbStepSizeIntPSName_->addItem(Q(name));
    cmbStepSizeIntPSName_->setCurrentIndex(list.Selected);
    cmbStepSizeIntPSName_->setEnabled(list.Enabled);
    chkInterpolateOnlyPSD_->setEnabled(execute);
}

// Runs when the General page is loaded and when auto save is toggled.
void TfrmProgramSettings::ApplyGeneralRules() {
    speAutoSaveTime_->setEnabled(chkAutoSave_->isChecked());
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With 256 colors or fewer the closing animation is switched off: a depth of 8 clears and
    // locks the box, a depth of 24 leaves it alone. As the box is cleared, the next ReadPages
    // stores false. The screen pointer may be null when no screen is present.
    if (screen && screen->depth() <= 8) {
        chkShowClosingAnimation_->setChecked(false);
        chkShowClosingAnimation_->setEnabled(false);
    }
}

// Prepares a folder box for filtering and for its history. The box has to be editable already,
// since lineEdit() is null otherwise. The filter goes on the inner edit because that is what
// receives the focus. History is kept as a pointer and has to live as long as the dialog.
void TfrmProgramSettings::WatchFolderField(QComboBox* Field, std::vector<std::string>& History, bool Database) {
    QLineEdit* edit = Field->lineEdit();
    edit->installEventFilter(this);
    histories_.emplace_back(Field, &History);
    connect(edit, &QLineEdit::textChanged, this, [this, edit, Database](const QString& text) {
        if (filling_) return;
        // Marked before the filter runs, so an edit counts as a change even if the filter then
        // removes the typed character.
        if (Database) Form.DatabaseFolderChanged = true;
        const FilteredField f = FilterFolderField(FileNameOf(text), edit->cursorPosition());
        if (!f.Changed) return;
        // setText calls this handler again with the filtered text, which ends as soon as the
        // filter has nothing more to change. It also moves the caret to the end, so the caret is
        // set afterwards.
        edit->setText(QFileName(f.Text));
        edit->setCursorPosition(f.Caret);
    });
}

// Gaining the focus records the folder before the user edits it, losing the focus records the
// result. The event is then passed on, so the edit still handles its focus as usual.
bool TfrmProgramSettings::eventFilter(QObject* watched, QEvent* event) {
    const bool in = event->type() == QEvent::FocusIn, out = event->type() == QEvent::FocusOut;
    if (in || out)
        for (auto& [field, history] : histories_)
            if (field->lineEdit() == watched) {
                AddToHistory(*history, FileNameOf(field->currentText()));
                // Leaving the database folder field counts as a change even if its text is the
                // same as before.
                if (field == cmbPathToNewDatabase_ && out) Form.DatabaseFolderChanged = true;
                // The list shows the history as it grows.
                if (field->findText(field->currentText().trimmed(), Qt::MatchExactly) < 0 && !field->currentText().trimmed().isEmpty()) {
                    // addItem may replace the edit text when the list was empty, so the text is
                    // saved and put back. The list gets the trimmed form while the edit keeps its
                    // spaces, and filling_ keeps the text watcher from taking this for typing.
                    const QString text = field->currentText();
                    filling_ = true;
                    field->addItem(text.trimmed());
                    field->setEditText(text);
                    filling_ = false;
                }
            }
    return QDialog::eventFilter(watched, event);
}

// An empty result means that the user cancelled, and nothing changes. Otherwise the old text goes
// into the history before it is replaced; the new folder is recorded by eventFilter when the field
// next gains or loses the focus.
void TfrmProgramSettings::Browse(QComboBox* Field, std::vector<std::string>& History, const QString& Title) {
    const QString folder = QFileDialog::getExistingDirectory(this, Title, Field->currentText());
    if (folder.isEmpty()) return;
    AddToHistory(History, FileNameOf(Field->currentText()));
    Field->setEditText(folder);
}

void TfrmProgramSettings::BrowseDatabase() {
    TFolderBrowseDialog dialog(this);
    dialog.SetOwnerWindow(this);
    // The dialog starts at the current folder; for a blank field its own starting folder is kept.
    if (!cmbPathToNewDatabase_->currentText().trimmed().isEmpty()) dialog.Folder = cmbPathToNewDatabase_->currentText();
    if (!dialog.Execute()) return;
    AddToHistory(Form.DatabaseFolderHistory, FileNameOf(cmbPathToNewDatabase_->currentText()));
    cmbPathToNewDatabase_->setEditText(dialog.Folder);
    // Set here explicitly, because choosing the folder already shown changes no text and the text
    // watcher would stay silent.
    Form.DatabaseFolderChanged = true;
}

// Called after the user settings have changed, so the callback can read the new values from them.
// The callback may be unset.
void TfrmProgramSettings::FireApplied() {
    if (OnSettingsApplied) OnSettingsApplied();
}

// Form.Ok works on Form, not on the controls, so the pages have to be read first. A result other
// than Close leaves the dialog open with the user's input in place.
void TfrmProgramSettings::cmdOKClick() {
    ReadPages();
    switch (Form.Ok(GetUserSettings(), database_)) {
        case ProgramSettingsForm::OkResult::StaySimulation:
            pages_->setCurrentIndex(ProgramSettingsForm::pgSimulation);
            // Has to follow the page change: the handler of currentChanged gives the focus to the
            // page, which would otherwise take it away from this edit.
            if (auto* end = findChild<QWidget*>("redEnd2Th")) end->setFocus();
            return;
        case ProgramSettingsForm::OkResult::StayReferencePatterns:
            pages_->setCurrentIndex(ProgramSettingsForm::pgReferencePatterns);
            return;
        case ProgramSettingsForm::OkResult::StayOpen: return;
        case ProgramSettingsForm::OkResult::Close: break;
    }
    // The dialog is closed before the callback runs, so whatever the callback updates happens
    // without it on screen.
    accept();
    FireApplied();
}

// Resets the user settings themselves and not the working copy, so the effect is immediate and
// Cancel does not undo it. The page is then reloaded from them.
void TfrmProgramSettings::ResetPage(Page P) {
    TUserSettings& settings = GetUserSettings();
    switch (P) {
        case ProgramSettingsForm::pgSimulation: ProgramSettingsForm::ResetSimulation(settings); break;
        case ProgramSettingsForm::pgGraphics: ProgramSettingsForm::ResetGraphics(settings); break;
        case ProgramSettingsForm::pgGeneral: ProgramSettingsForm::ResetGeneral(settings); break;
        case ProgramSettingsForm::pgReferencePatterns: ProgramSettingsForm::ResetReferencePatterns(settings); break;
        case ProgramSettingsForm::pgAutomaticProcessing: ProgramSettingsForm::ResetAutomaticProcessing(settings); break;
        case ProgramSettingsForm::kPageCount: return;
    }
    LoadPage(P);
    // Resets of these two pages are announced at once; the other three pages are reset without
    // calling the callback.
    if (P == ProgramSettingsForm::pgGraphics || P == ProgramSettingsForm::pgGeneral) FireApplied();
}

void TfrmProgramSettings::cmdResetAllClick() {
    ReadPages();  // the folder fields as shown now
    // If the reset is not carried out, the controls stay as they are and nothing is announced.
    if (!Form.ResetAll(GetUserSettings())) return;
    FormShow();
    FireApplied();
}

// Works with the folder as it stands in the field, so the user can look at a database without
// confirming the dialog first.
void TfrmProgramSettings::cmdDatabasePropertiesClick() {
    Form.DatabaseFolderText = R(cmbPathToNewDatabase_->currentText());
    Form.ShowDatabaseProperties(GetUserSettings(), database_);
}

}  // namespace qv
