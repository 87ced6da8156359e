#include "app/RegistryBinding.h"

#include "commands/Commands.h"
#include "ui/refdb/EditRestrictionsDialog.h"

namespace qv {

void BindRegistriesToActions(std::span<const ActionDescriptor> Actions) {
    ConnectSubClassesToActions(Actions);
    // The binding re-keyed the restriction editor to its action; the search-match dialog looks
    // it up under the collection's name, so it is registered there again.
    RegisterRestrictionDialogs();
}

}  // namespace qv
