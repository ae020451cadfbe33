/*
 * Walks the files in order, reading each one and handing its bytes to the store, and lets the
 * caller watch or stop the walk through two callbacks. A refusal, from the reader or the store,
 * still reaches After as a result. A SqlError ends the batch without calling After and is told
 * only in the returned BatchEnd.
 */
#include "readout_batch.h"

#include "history_messages.h"

namespace ortin::history {

BatchEnd AddReadouts(HistoryStore& store, const std::string& site, const std::vector<BatchFile>& files,
                     const std::string& addedAt, std::istream& in, const BatchSteps& steps)
{
    BatchEnd end;
    for (std::size_t index = 0; index < files.size(); ++index) {
        const BatchFile& file = files[index];
        if (steps.Before && !steps.Before(index, file)) {
            // The file at index was not read yet, so it counts too: stopping before index 2 of 5
            // leaves 3, while a store failure at index 2 leaves 2.
            end.NotTried = files.size() - index;
            return end;
        }
        BatchFileResult result;
        ReadoutInput input = ReadReadout(file.Path, in);
        if (input.Refusal) {
            result.Refusal = std::move(input.Refusal);
        } else {
            try {
                AddOutcome outcome = store.add(site, file.Name, input.Bytes, addedAt);
                if (outcome.Outcome == AddOutcome::Kind::Refused) {
                    result.Refusal = RefusedReadoutText(outcome);
                } else {
                    for (const auto& other : outcome.AlsoAt)
                        result.Warnings.push_back(AlsoAtText(other));
                    result.Outcome = std::move(outcome);
                }
            } catch (const SqlError& error) {
                // The readout's transaction was rolled back: nothing of it is stored.
                end.StoreFailure = error;
                end.FailedIndex = index;
                end.NotTried = files.size() - index - 1;
                return end;
            }
        }
        if (steps.After && !steps.After(index, file, result)) {
            end.NotTried = files.size() - index - 1;
            return end;
        }
    }
    return end;
}

}  // namespace ortin::history
