#pragma once
// "CIF / CRYSTIN Import Structures": the data blocks of a CIF in a grid (number, "Use", name,
// formula, space group); a click on a row marks or unmarks it, at most seven. The rules are
// CifBlockSelection's; this window shows them.
#include <QDialog>

#include "formats/CifImport.h"

class QTableWidget;

namespace qv {

class TfrmCifSelect : public QDialog {
    Q_OBJECT
public:
    TfrmCifSelect(QWidget* owner, CifBlockSelection& Selection);

    // Fills the grid from the selection and recounts the marked rows.
    void FormShow();
    // A click on grid row Row (0 = the header row).
    void StringGrid1Click(int Row);
    QTableWidget* Grid() const { return StringGrid1_; }

    // The dialog the CIF import calls: shows this window modally; true when closed with OK.
    static CifSelectDialog Runner(QWidget* owner);

protected:
    void showEvent(QShowEvent* event) override;

private:
    CifBlockSelection& selection_;
    QTableWidget* StringGrid1_;
};

}  // namespace qv
