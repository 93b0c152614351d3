// Reliable datagrams: numbered, checksummed datagrams kept and resent until acknowledged.
#pragma once

#include <cstdint>

// Sends the payload as a reliable datagram through the slot: the payload count, -2 or -3 when the
// send failed, -4 when no more than the header went out.
int32_t RelySend(int32_t slot, const char* address, int32_t port, const uint8_t* bytes, int32_t size);
// Checks a received datagram; true with the payload's start and length when it is to be delivered.
bool RelyReceive(int32_t slot, const uint8_t* bytes, int32_t n, const char* address, int32_t port,
                 const uint8_t** payload, int32_t* payloadSize);
// Acknowledgement batches and resends; once per step.
void RelyUpdate();
// Forgets all state (shutdown, tests).
void RelyReset();
