#pragma once

#include <array>
#include <chrono>
#include <cstdint>

#include "link/exchange.h"
#include "link/handshake.h"
#include "platform/archive/open_archive.h"

namespace tavrelo {

// The waits and the register's ports; production values by default, tests shorten the waits and
// point the ports at an emulator.
struct DesktopSettings {
    std::chrono::milliseconds activation_block{1000};
    HandshakeTimings handshake;
    ExchangeTimings exchange;
    // By the item of the protocol group: "Datecs", "Vortan".
    std::array<std::uint16_t, 2> register_ports{kRegisterPort, 34951};
    // How long a write to the archive waits for another program that holds it.
    archive::ArchiveOpenOptions archive_open;
};

}  // namespace tavrelo
