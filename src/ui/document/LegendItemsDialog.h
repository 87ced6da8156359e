#pragma once
// "Set Legend Items Pattern View" and "Set Legend Items Scan View": which list columns appear in
// the legends, and in which order. The rules are TLegendItemsRules (document/LegendItems.h).
#include <QDialog>

#include "core/DocumentOptions.h"
#include "document/LegendItems.h"

class QListWidget;
class QPushButton;

namespace qv {

class LegendItemsDialog : public QDialog {
    Q_OBJECT
public:
    LegendItemsDialog(const TOptional& Options, bool PatternView, QWidget* parent = nullptr);
    // After OK: the legend array of Options takes the checked entries in list order.
    void TakeResult(TOptional& Options) const { rules_.Ok(Options); }

    QListWidget* List() const { return list_; }
    QPushButton* MoveUpButton() const { return up_; }
    QPushButton* MoveDownButton() const { return down_; }
    QPushButton* ShowButton() const { return show_; }
    QPushButton* HideButton() const { return hide_; }
    const TLegendItemsRules& Rules() const { return rules_; }

private:
    void ShowEntries();
    void UpdateButtons();
    void ReadList();
    TLegendItemsRules rules_;
    QListWidget* list_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    QPushButton* show_ = nullptr;
    QPushButton* hide_ = nullptr;
    bool filling_ = false;
};

// The entry for the "Document Settings" dialog's legend buttons: edits the pattern view's
// (PatternView) or the scan views' legend of Options; true (Options changed) on OK.
bool EditLegendItems(QWidget* Parent, bool PatternView, TOptional& Options);

}  // namespace qv
