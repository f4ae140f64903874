// The status codes of the database definition library: a module number in the
// upper 16 bits and a small number in the lower 16. 0 is success.
#pragma once

#include <cstdint>

constexpr int32_t M_sdr = 502 << 16;      // binary definition file reader
constexpr int32_t M_dbStatic = 519 << 16; // access operations

// X(name, value): every status with its name, as errPrintf prints it.
#define KYM_STATUS_CODES(X)                                                                        \
    X(S_sdr_noPrereq, M_sdr | 1)                                                                   \
    X(S_sdr_readFail, M_sdr | 5)                                                                   \
    X(S_sdr_badMagic, M_sdr | 7)                                                                   \
    X(S_sdr_badType, M_sdr | 9)                                                                    \
    X(S_sdr_noSdrType, M_sdr | 17)                                                                 \
    X(S_sdr_sumMismatch, M_sdr | 19)                                                               \
    X(S_sdr_outOfBounds, M_sdr | 21)                                                               \
    X(S_dbStatic_noRecType, M_dbStatic | 1)                                                        \
    X(S_dbStatic_recExists, M_dbStatic | 3)                                                        \
    X(S_dbStatic_noRecord, M_dbStatic | 5)                                                         \
    X(S_dbStatic_noFldDes, M_dbStatic | 7)                                                         \
    X(S_dbStatic_noField, M_dbStatic | 9)                                                          \
    X(S_dbStatic_badValue, M_dbStatic | 11)                                                        \
    X(S_dbStatic_noMenu, M_dbStatic | 13)                                                          \
    X(S_dbStatic_badLink, M_dbStatic | 15)                                                         \
    X(S_dbStatic_nameTooLong, M_dbStatic | 17)

#define KYM_STATUS_CONSTANT(name, value) constexpr int32_t name = (value);
KYM_STATUS_CODES(KYM_STATUS_CONSTANT)
#undef KYM_STATUS_CONSTANT

// The name of a status code of the table above, or null for any other value.
const char* errStatusName(int32_t status);
