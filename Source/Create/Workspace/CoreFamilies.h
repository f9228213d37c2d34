#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

/** The five factory core families the Cores page groups the seventeen
    factory cores into; family 5 of the page is "Your Cores". */
namespace marivolute::create
{
struct CoreFamilyInfo
{
    const char* name;
    const char* blurb;
    /** Slots beyond count hold 17 (no core). */
    uint8_t coreIds[4];
    int count;
};

extern const std::array<CoreFamilyInfo, 5> coreFamilyTable;

/** 5: the factory families; the family grid adds "Your Cores". */
int getFactoryCoreFamilyCount();

/** The family 0..4 that holds the core id; -1 when none does. */
int coreFamilyOfCore (int coreId);
} // namespace marivolute::create
