#pragma once
// The ground of the parameter-dialog tests: the parameter-set fixture (fresh config folder, fixed
// clock and user, recording notifier, empty registries) with the collection classes and the
// list-layout dialogs registered, and helpers to answer modal dialogs.
#include <functional>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "../params/ParamsFixture.h"
#include "params/ParameterSetClasses.h"
#include "ui/params/ListLayoutDialogs.h"

namespace qv::test {

class DialogTest : public ParamsTest {
protected:
    DialogTest() {
        RegisterParameterSetClasses();
        RegisterListLayoutDialogs();
    }
};

// An action of the main window as the framework sees it.
inline ActionDescriptor Action(const char* name, const char* caption, const char* collection, TColPSUsage usage,
                                bool useInBatch = false) {
    ActionDescriptor a;
    a.Name = name;
    a.Caption = caption;
    a.ColPSName = collection;
    a.ColPSUsage = usage;
    a.UseInBatch = useInBatch;
    return a;
}

// Runs `answer` on the modal dialog of type D that the next event-loop turn finds.
template <class D>
void WhenModal(std::function<void(D&)> answer) {
    QTimer::singleShot(0, [answer] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<D*>(w); d && d->isVisible()) {
                answer(*d);
                return;
            }
        ADD_FAILURE() << "no modal dialog open";
    });
}

}  // namespace qv::test
