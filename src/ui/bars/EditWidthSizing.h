#pragma once
// Sizing an edit link on a toolbar while the bars are customised: the 7 pixels inside the left
// and the right edge of the selected edit link show the sizing cursor; dragging from there shows
// the new width as a frame (the cursor's distance from the opposite edge less the caption part,
// at least 20 pixels) and the release gives the link that width (UserWidth).
#include <QObject>
#include <QPointer>

#include "core/Rect.h"

class QRubberBand;

namespace qv {

class TCustomuxBarControl;
class TuxBarEditControl;

class EditWidthSizing : public QObject {
    Q_OBJECT
public:
    // Watches the toolbar window's mouse (a child object of it).
    explicit EditWidthSizing(TCustomuxBarControl& Window);
    ~EditWidthSizing() override;

    bool Sizing() const { return sizing_; }
    // The width the drag would give the link now.
    int NewWidth() const { return width_; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // The selected edit control when P lies on one of its sizing edges (FromRight: the right one).
    TuxBarEditControl* EdgeAt(QPoint P, bool& FromRight) const;
    void ShowFrame();

    TCustomuxBarControl* window_;
    bool sizing_ = false;
    bool fromRight_ = false;
    bool cursorSet_ = false;
    int width_ = 0;
    TRect start_;
    TuxBarEditControl* control_ = nullptr;
    QPointer<QRubberBand> frame_;
};

}  // namespace qv
