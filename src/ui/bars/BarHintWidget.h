#pragma once
// The one hint window of the bar managers: a frameless tool-tip window that takes no input and
// no activation, drawn with a raised edge around word-wrapped text.
#include <QWidget>

#include "bars/BarHints.h"

namespace qv {

class BarHintWidget : public QWidget, public BarHintWindow {
    Q_OBJECT
public:
    BarHintWidget();
    void ShowAt(BarPoint Point, const std::string& Text, const TuxBarManager& Manager) override;
    void Hide() override { hide(); }
    bool IsVisible() const override { return isVisible(); }
    QString Text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
};

}  // namespace qv
