#include "params/FormClassRegistry.h"

#include "core/Errors.h"
#include "params/ClassRegistry.h"

namespace qv {

namespace {

ClassRegistry<const FormClass*>& FormClasses() {
    static ClassRegistry<const FormClass*> registry;
    return registry;
}

}  // namespace

void FormClassRegistry::RegisterFormClass(std::string_view Key, const FormClass& Class) {
    FormClasses().Register(Key, &Class);
}

const FormClass* FormClassRegistry::FindFormClass(std::string_view Key) { return FormClasses().Find(Key); }

int FormClassRegistry::FormClassCount() { return FormClasses().Count(); }

std::string FormClassRegistry::GetFormClassName(const FormClass& Class) { return FormClasses().KeyOf(&Class); }

void FormClassRegistry::ConnectSubClassesToActions(std::span<const ActionDescriptor> ActionList) {
    for (const ActionDescriptor& action : ActionList) {
        const bool bound = FormClasses().Bind(action.ColPSName, action.Name);
        QV_ASSERT(bound || !UsageNeedsForm(action.ColPSUsage),
                  "ConnectSubClassesToActions: " + action.Name + " has no form connected!");
    }
}

void FormClassRegistry::ClearFormClasses() { FormClasses().Clear(); }

}  // namespace qv
