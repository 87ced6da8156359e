#include "params/FormClassRegistry.h"

#include "core/Errors.h"
#include "params/ClassRegistry.h"

namespace qv {

namespace {

TClassRegistry<const TFormClass*>& FormClasses() {
    static TClassRegistry<const TFormClass*> registry;
    return registry;
}

}  // namespace

void TFormClassRegistry::RegisterFormClass(std::string_view Key, const TFormClass& Class) {
    FormClasses().Register(Key, &Class);
}

const TFormClass* TFormClassRegistry::FindFormClass(std::string_view Key) { return FormClasses().Find(Key); }

int TFormClassRegistry::FormClassCount() { return FormClasses().Count(); }

std::string TFormClassRegistry::GetFormClassName(const TFormClass& Class) { return FormClasses().KeyOf(&Class); }

void TFormClassRegistry::ConnectSubClassesToActions(std::span<const TActionDescriptor> ActionList) {
    for (const TActionDescriptor& action : ActionList) {
        const bool bound = FormClasses().Bind(action.ColPSName, action.Name);
        QV_ASSERT(bound || !UsageNeedsForm(action.ColPSUsage),
                  "ConnectSubClassesToActions: " + action.Name + " has no form connected!");
    }
}

void TFormClassRegistry::ClearFormClasses() { FormClasses().Clear(); }

}  // namespace qv
