#pragma once
// Stores a user batch of the given steps in the user settings, as the batch editor would.
#include <memory>
#include <string>
#include <vector>

#include "core/UserSettings.h"
#include "params/UserBatch.h"

namespace qv::test {

inline void StoreUserBatch(const std::string& name, const std::vector<TBatchItem>& steps) {
    auto batches = TColPSUserBatch::Create(UserRegistry());
    auto batch = std::make_unique<TPSUserBatch>();
    batch->Name = name;
    batch->SetItemCount(static_cast<int>(steps.size()));
    for (std::size_t i = 0; i < steps.size(); ++i) batch->SetItem(static_cast<int>(i), steps[i]);
    batches->StoreParameterSet(std::move(batch), GetUserSettings());
    batches->Save(UserRegistry());
}

}  // namespace qv::test
