#pragma once
// A bar item's action over a QAction: the program's command actions as the bars see them.
// QAction tells only that something changed, after the fact; the adapter keeps the values it
// last reported, so each changed property goes to the items first (those still showing the old
// value take the new one), and only then becomes the value the items are compared with.
#include <QObject>
#include <QPointer>

#include "bars/BarItem.h"

class QAction;
class QKeyCombination;
class QKeySequence;

namespace qv {

// A shortcut value (virtual key + scShift + scCtrl + scAlt) from a Qt key and its modifiers; 0
// for a key the bars have no code for.
int ShortCutOf(QKeyCombination Key);
// The first key of a key sequence as a shortcut value.
int ShortCutOf(const QKeySequence& Sequence);

// An action that knows its help context and picture itself (the program's command actions): the
// adapter asks it instead of looking up the action's properties.
class BarActionValues {
public:
    virtual ~BarActionValues() = default;
    virtual std::int32_t BarHelpContext() const = 0;
    virtual std::int32_t BarImageIndex() const = 0;
};

// The image index of an action as the bars show it: its own, or its property "imageIndex" (-1
// when unset).
std::int32_t ImageIndexOf(const QAction& Action);

class QtBarAction : public QObject, public TuxBarAction {
    Q_OBJECT
public:
    // Help context and image index come from the action itself (BarActionValues) or from its
    // properties "helpContext" and "imageIndex" (0 and -1 when unset); the hint is its status
    // tip.
    explicit QtBarAction(QAction& Action);
    ~QtBarAction() override;
    QAction* Target() const { return action_; }

    std::string Caption() const override { return now_.Caption; }
    bool Checked() const override { return now_.Checked; }
    bool Enabled() const override { return now_.Enabled; }
    std::int32_t HelpContext() const override { return now_.HelpContext; }
    std::string Hint() const override { return now_.Hint; }
    std::int32_t ImageIndex() const override { return now_.ImageIndex; }
    int ShortCut() const override { return now_.ShortCut; }
    bool Visible() const override { return now_.Visible; }
    // The code of an action's execution is the action itself.
    BarHandler OnExecute() const override;
    bool Execute() override;

private:
    struct Values {
        std::string Caption, Hint;
        bool Checked = false, Enabled = true, Visible = true;
        std::int32_t HelpContext = 0, ImageIndex = -1;
        int ShortCut = 0;
    };
    Values Read() const;
    void ActionChanged();
    QPointer<QAction> action_;
    const BarActionValues* own_;  // the action's own values, when it has them
    Values now_;
};

}  // namespace qv
