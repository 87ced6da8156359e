#pragma once
// TfrmShowReferencePattern: one reference pattern as a card (names, crystal data, comments,
// references and optionally the line table) followed by the heading "Stick Pattern" and the
// pattern's stick graph. The user steps through the angle and intensity scales, chooses the
// wavelength (the document's or another one), lists the lines or not, copies, changes the font
// of the selection, prints the graph or the whole card. The choices are kept in the user settings
// (section "Show Pattern") when the window closes.
#include <functional>
#include <memory>

#include <QDialog>
#include <QImage>
#include <QString>

#include "graphics/ReferencePatternGraph.h"

class QAction;
class QMenu;
class QPainter;
class QPrinter;
class QTimer;
class QToolButton;

namespace qv {

class TOLEEdit;
class TRealEdit;
class TReferencePattern;
class SettingsStore;

class TfrmShowReferencePattern : public QDialog {
    Q_OBJECT
public:
    // The viewer's choices are read from Store and kept there when it closes; Store must outlive
    // the viewer.
    explicit TfrmShowReferencePattern(SettingsStore& Store, QWidget* parent = nullptr);
    ~TfrmShowReferencePattern() override;

    // Set by the opener before showing: the pattern (not owned), the document's K-alpha1
    // wavelength and the opening window's caption (the title of a printout).
    const TReferencePattern* Pattern = nullptr;
    float DocumentWavelength = 1.540598f;
    QString Title;

    // Rebuilds the card and its stick graph; a bad special character in a stored text is shown
    // once, the card written so far stays and the graph still follows.
    void RefreshCard();
    void ScrollToEnd();
    void UseDocumentWavelength();
    void UseOtherWavelength();
    // The tool buttons' clicks and the menu choices.
    void StepAngleScale();
    void StepIntensityScale();
    void SetAngleScale(std::uint8_t Scale);
    void SetIntensityScale(std::uint8_t Scale);
    void ToggleWavelength();
    void SetListPeaks(bool On);

    std::uint8_t AngleScale() const { return choices_.AngleScale; }
    std::uint8_t IntensityScale() const { return choices_.IntensityScale; }
    bool ListPeaks() const { return choices_.ShowPeaks; }
    bool WavelengthFromDocument() const { return choices_.WavelengthFromDocument; }
    // The wavelength the card and the graph use (the edit's value).
    float Wavelength() const;
    TOLEEdit& Card() const { return *rieRefPattern_; }
    TRealEdit& WavelengthEdit() const { return *redWaveLength_; }
    // The last stick graph, as the card shows it.
    const QImage& GraphImage() const { return graphImage_; }
    // "Print &Graphics..." and "&Print All".
    void PrintGraphics();
    void PrintText();

    // Draws the stick graph for printing into Target on Painter's device.
    void DrawGraph(QPainter& Painter, const QRectF& Target, bool ForPrinting) const;

    // The printer of the print commands; unset: the installed printer (a preview for the graph),
    // without one a PDF file the user names. Tests replace it.
    std::function<std::unique_ptr<QPrinter>()> PrinterSource;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void StoreChoices();
    void UpdateChecks();
    QImage RenderGraph(int Width, int Height, qreal Ratio, bool ForPrinting) const;

    SettingsStore& store_;
    ShowPatternChoices choices_;
    bool shown_ = false;
    bool showsOther_ = false;  // the wavelength edit shows the other wavelength
    QImage graphImage_;
    TOLEEdit* rieRefPattern_ = nullptr;
    TRealEdit* redWaveLength_ = nullptr;
    QToolButton* btnCopyToClipboard_ = nullptr;
    QToolButton* btnPrintGraphics_ = nullptr;
    QToolButton* btnPrintText_ = nullptr;
    QToolButton* btnIntensityScale_ = nullptr;
    QToolButton* btnAngleScale_ = nullptr;
    QToolButton* btnWaveLength_ = nullptr;
    QList<QAction*> angleItems_, intensityItems_;
    QAction* pmiFromDocument_ = nullptr;
    QAction* pmiOther_ = nullptr;
    QAction* pmiListPeaks_ = nullptr;
    QAction* pmiCopy_ = nullptr;
    QMenu* pomRichEdit_ = nullptr;
    QTimer* timRecalcGraphics_ = nullptr;
};

}  // namespace qv
