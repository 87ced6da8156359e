#include "ui/controls/FolderBrowseDialog.h"

#include <filesystem>
#include <system_error>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/Notifier.h"
#include "core/ResourceTexts.h"

namespace qv {

namespace {

QStringList ToList(const CaptionList& lines) {
    QStringList list;
    for (const std::string& line : lines) list << QString::fromStdString(line);
    return list;
}

CaptionList FromList(const QStringList& lines) {
    CaptionList list;
    for (const QString& line : lines) list.push_back(line.toStdString());
    return list;
}

}  // namespace

QString RootFolderPath(TSHFolders root) {
    switch (root) {
    case foPersonal: return QDir::homePath();
    case foDesktop:
    case foDesktopFolder: return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case foTemplates: {
        const QString templates = QDir::homePath() + QStringLiteral("/Templates");
        return QDir(templates).exists() ? templates : QDir::homePath();
    }
    default: return QDir::rootPath();
    }
}

TFolderBrowseDialog::TFolderBrowseDialog(QObject* owner)
    : QObject(owner), labelCaptions_(ToList(DefaultLabelCaptions())), newFolderCaptions_(ToList(DefaultNewFolderCaptions())),
      languageKey_(QString::fromStdString(LanguageKeyOfLocale(QLocale::system().name().toStdString()))) {
    ChooseCaptions();
}

void TFolderBrowseDialog::ChooseCaptions() {
    labelCaption_ = QString::fromStdString(ChooseCaption(FromList(labelCaptions_), languageKey_.toStdString()));
    newFolderCaption_ = QString::fromStdString(ChooseCaption(FromList(newFolderCaptions_), languageKey_.toStdString()));
    if (newFolderButton_) newFolderButton_->setText(newFolderCaption_);
}

void TFolderBrowseDialog::SetLanguageKey(const QString& key) {
    languageKey_ = key;
    ChooseCaptions();
}

void TFolderBrowseDialog::SetLabelCaptions(const QStringList& lines) {
    if (lines == labelCaptions_) return;
    labelCaptions_ = lines;
    ChooseCaptions();
}

void TFolderBrowseDialog::SetNewFolderCaptions(const QStringList& lines) {
    if (lines == newFolderCaptions_) return;
    newFolderCaptions_ = lines;
    ChooseCaptions();
}

void TFolderBrowseDialog::SetNewFolderVisible(bool value) {
    newFolderVisible_ = value;
    if (newFolderButton_) newFolderButton_->setVisible(value);
}

void TFolderBrowseDialog::SetNewFolderEnabled(bool value) {
    newFolderEnabled_ = value;
    UpdateButtons();
}

void TFolderBrowseDialog::UpdateButtons() {
    if (newFolderButton_) newFolderButton_->setEnabled(selectionValid_ && newFolderEnabled_);
    if (okButton_) okButton_->setEnabled(!(Flags & BrowseFlag(OnlyFileSystem)) || selectionValid_);
}

bool TFolderBrowseDialog::Execute() {
    QWidget* owner = ownerWindow_ ? ownerWindow_ : QApplication::activeWindow();
    QDialog dialog(owner);
    dialog.setWindowTitle(labelCaption_.isEmpty() ? QStringLiteral("Folder") : labelCaption_);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(labelCaption_, &dialog));
    QFileSystemModel model;
    model.setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    const QString root = RootFolderPath(RootFolder);
    model.setRootPath(root);
    QTreeView tree(&dialog);
    tree.setModel(&model);
    tree.setRootIndex(model.index(root == QDir::rootPath() ? QString() : root));
    for (int c = 1; c < model.columnCount(); ++c) tree.hideColumn(c);
    tree.header()->hide();
    tree.setMinimumSize(320, 300);
    layout->addWidget(&tree);
    QLabel status(&dialog);
    status.setVisible(Flags & BrowseFlag(ShowPath));
    layout->addWidget(&status);
    auto* buttons = new QHBoxLayout;
    QPushButton newFolder(newFolderCaption_, &dialog);
    newFolder.setAutoDefault(false);
    buttons->addWidget(&newFolder);
    buttons->addStretch();
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->addWidget(&box);
    layout->addLayout(buttons);
    connect(&box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(&box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    dialog_ = &dialog;
    model_ = &model;
    tree_ = &tree;
    status_ = &status;
    newFolderButton_ = &newFolder;
    okButton_ = box.button(QDialogButtonBox::Ok);
    struct Reset {
        TFolderBrowseDialog* d;
        ~Reset() {
            d->dialog_ = nullptr;
            d->model_ = nullptr;
            d->tree_ = nullptr;
            d->status_ = nullptr;
            d->newFolderButton_ = nullptr;
            d->okButton_ = nullptr;
        }
    } reset{this};

    connect(tree.selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { SelectionChanged(); });
    connect(&newFolder, &QPushButton::clicked, this, &TFolderBrowseDialog::NewFolderClicked);

    currentPath_ = Folder;
    selectionValid_ = !currentPath_.isEmpty();
    newFolder.setVisible(newFolderVisible_);
    UpdateButtons();
    if (!Folder.isEmpty() && QDir(Folder).exists()) SelectFolder(Folder);
    else {
        status.setText(QString());
        selectionValid_ = false;
        UpdateButtons();
    }

    dialog.adjustSize();
    if (QScreen* screen = owner ? owner->screen() : QApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        dialog.move(s.width() / 2 - dialog.width() / 2, s.height() / 2 - dialog.height() / 2);
    }
    // the tree is laid out once the dialog shows: bring the selection into view then, and again
    // while the model fills and sorts the folders above it in the background (their rows push
    // the selection down as they come), as long as the selection is the folder given
    const QString given = currentPath_;
    const auto selectionInView = [&tree, &model, given] {
        const QModelIndex current = tree.currentIndex();
        if (current.isValid() && model.filePath(current) == given)
            tree.scrollTo(current, QAbstractItemView::PositionAtCenter);
    };
    const auto later = [&tree, selectionInView] { QTimer::singleShot(0, &tree, selectionInView); };
    later();
    connect(&model, &QAbstractItemModel::rowsInserted, &tree, later);
    connect(&model, &QAbstractItemModel::layoutChanged, &tree, later);
    emit OnInitialized(&dialog);

    if (dialog.exec() != QDialog::Accepted || !selectionValid_) return false;
    Folder = currentPath_;
    return true;
}

void TFolderBrowseDialog::SelectFolder(const QString& path) {
    if (!tree_) return;
    const QModelIndex index = model_->index(QDir::cleanPath(path));
    if (!index.isValid()) return;
    tree_->setCurrentIndex(index);
    tree_->scrollTo(index);
    SelectionChanged();
}

void TFolderBrowseDialog::SelectionChanged() {
    if (!tree_) return;
    const QModelIndex index = tree_->currentIndex();
    currentPath_ = index.isValid() ? model_->filePath(index) : QString();
    if (Flags & BrowseFlag(ShowPath))
        status_->setText(QString::fromStdString(ShortenPath(QDir::toNativeSeparators(currentPath_).toStdString(), 50,
                                                            QDir::separator().toLatin1())));
    selectionValid_ = !currentPath_.isEmpty();
    UpdateButtons();
    emit OnSelectionChanged(dialog_, currentPath_);
}

void TFolderBrowseDialog::NewFolderClicked() {
    bool ok = false;
    const QString name =
        QInputDialog::getText(dialog_, newFolderCaption_, QString(), QLineEdit::Normal, QString(), &ok);
    if (!ok || name.isEmpty()) return;
    CreateNewFolder(name);
}

void TFolderBrowseDialog::CreateNewFolder(const QString& name) {
    const QString path = QString::fromStdString(NewFolderPath(currentPath_.toStdString(), name.toStdString(), '/'));
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path.toStdString()), error);
    if (error || !QDir(path).exists()) {
        Message m;
        m.kind = MsgKind::Warning;
        m.text = ResText(Res::CannotMakeFolder);
        m.caption = newFolderCaption_.toStdString();
        GetNotifier().Ask(m);
        return;
    }
    // As the reopened dialog of the shell would: Folder is the new folder from now on.
    Folder = QDir::cleanPath(path);
    if (tree_) {
        model_->setRootPath(model_->rootPath());  // make the model see the new folder
        const QModelIndex index = model_->index(Folder);
        if (index.isValid()) {
            tree_->setCurrentIndex(index);
            SelectionChanged();
        }
    }
    currentPath_ = Folder;
    selectionValid_ = true;
    UpdateButtons();
}

}  // namespace qv
