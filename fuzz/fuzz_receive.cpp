// The receive path: bytes in arbitrary chunks on the line, between arbitrary ticks, through the
// polling cycle, the reply hand-over and ProcessReply of the main window with its views.
//
// The input is a list of steps; each starts with a command byte:
//   0x00-0x7F  the next (c & 0x1F) + 1 bytes arrive, then the port reports them
//   0x80-0xBF  (c & 0x3F) + 1 ticks of 50 ms
//   0xC0       ticks until the next request goes out
//   0xC1       81 ticks: the meter has timed out
//   0xC2       Trans Off, 0xC3 Trans On
//   0xC4       Offset Auto, 0xC5 the three resets
//   0xC6-0xFE  one tick
//   0xFF       a paint of the windows (it costs more than all the rest)

#include "Instrument.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startOffscreenApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Instrument* instrument = new Instrument;
    Instrument& in = *instrument;
    MainWindowRig& rig = in.rig;
    TMainWindow& w = in.window;
    in.restart();

    std::size_t i = 0;
    while (i < size) {
        const std::uint8_t c = data[i++];
        if (c < 0x80) {
            const std::size_t n = std::min<std::size_t>((c & 0x1F) + 1, size - i);
            rig.reply(QByteArray(reinterpret_cast<const char*>(data + i), int(n)));
            i += n;
        } else if (c < 0xC0) {
            rig.tick((c & 0x3F) + 1);
        } else if (c == 0xC0) {
            rig.tickUntilRequest();
        } else if (c == 0xC1) {
            rig.tick(81);
        } else if (c == 0xC2) {
            w.StopTrans_MClick();
        } else if (c == 0xC3) {
            w.StartTrans_MClick();
        } else if (c == 0xC4) {
            w.OffsetAutoClick();
            rig.dialogs.clear(); // an offset the reading cannot give is told in a box
        } else if (c == 0xC5) {
            w.ResetMinClick();
            w.ResetMaxClick();
            w.ResetAveClick();
        } else if (c == 0xFF) {
            in.paint();
        } else {
            rig.tick();
        }
        // The receive buffer never holds more than a reply's 20 characters.
        if (w.pollingCycle().rxBuffer().size() > PollingCycle::RxCapacity)
            std::abort();
    }
    // Nothing is left waiting for a box: a reply is never answered with one.
    if (!rig.dialogs.asked().isEmpty())
        std::abort();
    return 0;
}
