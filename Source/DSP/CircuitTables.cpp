#include "CircuitComponents.h"
#include "CircuitModel.h"

#include <map>
#include <mutex>

// The clipper tables: built in place for a model of its own, or once per rate for the process
// and shared.
void CircuitModel::buildTypeTables (int type)
{
    const auto& c = CircuitComponents::ofType (type);
    const auto clipperGain = DiodeTable::lowpassGainFor (processingRate);

    for (auto [table, clipper] : { std::pair { &positiveClipper, &c.positive }, std::pair { &negativeClipper, &c.negative } })
    {
        table->setDiode (clipper->parameters());
        table->inputGain = clipperGain;
        table->state = 0.0;
        table->minInput = -DiodeTable::tableRange;
        table->maxInput = DiodeTable::tableRange;
        table->build();
    }

    buildCompositeClipper();
}

const CircuitModel::RateTables* CircuitModel::findTables (double rate) const noexcept
{
    if (tableBank != nullptr)
        for (const auto& tables : *tableBank)
            if (tables.rate == rate)
                return &tables;

    return nullptr;
}

std::shared_ptr<const CircuitModel::TableBank> CircuitModel::buildBank (double hostRate)
{
    auto bank = std::make_shared<TableBank>();
    CircuitModel builder;

    for (size_t k = 0; k < bank->size(); ++k)
    {
        auto& tables = (*bank)[k];
        tables.rate = hostRate * (double) (k + 1);
        builder.prepare (tables.rate);
        tables.opamp = builder.opampClipper;
        tables.defaultClipper = builder.defaultCircuit.getClipper();

        for (int type = 0; type < numTypes; ++type)
        {
            builder.setCircuitType (type);
            tables.types.push_back ({ builder.positiveClipper, builder.negativeClipper, builder.compositeClipper });
        }
    }

    return bank;
}

void CircuitModel::prepareTables (double hostRate)
{
    if (hasTablesFor (hostRate))
        return;

    // One bank per rate in the process, built by the first instance that needs it and shared,
    // immutable, by every instance at that rate for as long as any of them uses it.
    static std::mutex banksLock;
    static std::map<double, std::weak_ptr<const TableBank>> banks;

    const std::lock_guard<std::mutex> hold (banksLock);
    auto& slot = banks[hostRate];
    auto bank = slot.lock();

    if (bank == nullptr)
    {
        bank = buildBank (hostRate);
        slot = bank;
    }

    tableBank = std::move (bank);
}

void CircuitModel::buildCompositeClipper() noexcept
{
    // Entries step by range / n, not range / (n - 1): the table ends one step short of +5.
    const auto n = (int) compositeClipper.size();
    const auto range = 2.0 * DiodeTable::tableRange;

    for (int i = 0; i < n; ++i)
    {
        const auto x = -DiodeTable::tableRange + range / n * i;
        const auto positive = x >= 0.0 && !std::signbit (x);
        compositeClipper[(size_t) i] = (float) (positive ? positiveClipper.lookup (x) : negativeClipper.lookup (x));
    }
}
