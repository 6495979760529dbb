#pragma once

#include "LiveReading.h"

#include <array>

// The 31 recorded fields of a reading in wall index order, written out here on their own: a
// test that gives each a distinct count sees a quantity that reads another quantity's field.
inline std::array<float*, 31> liveFieldsInWallOrder(LiveReading& r) {
    return {&r.V1, &r.I1,  &r.KW1,   &r.KVAR1, &r.KVA1, &r.PF1, &r.Hz1,   &r.Theta1,
            &r.V2, &r.I2,  &r.KW2,   &r.KVAR2, &r.KVA2, &r.PF2, &r.Hz2,   &r.Theta2,
            &r.V3, &r.I3,  &r.KW3,   &r.KVAR3, &r.KVA3, &r.PF3, &r.Hz3,   &r.Theta3,
            &r.I4, &r.TKW, &r.TKVAR, &r.TKVA,  &r.TPF,  &r.Hz,  &r.TTheta};
}
