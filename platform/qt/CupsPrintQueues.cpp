#include "platform/qt/PrintQueues.h"

#include <cups/cups.h>

#include <memory>

namespace {

// A service that does not answer within this is taken as not running; the question is asked as
// a job starts, while the program waits for it.
constexpr int ConnectTimeoutMs = 5000;

struct HttpClose {
    void operator()(http_t* http) const { httpClose(http); }
};
struct DestFree {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
struct IppDelete {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};

QString lastError() {
    return QString::fromUtf8(cupsLastErrorString());
}

// What the queue's operator gave as the reason (cupsreject -r), if anything.
QString stateMessage(http_t* http, const cups_dest_t& dest) {
    const char* uri = cupsGetOption("printer-uri-supported", dest.num_options, dest.options);
    if (!uri)
        return {};
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    const char* const wanted[] = {"printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr,
                  wanted);
    const std::unique_ptr<ipp_t, IppDelete> response(cupsDoRequest(http, request, "/"));
    if (!response)
        return {};
    ipp_attribute_t* message =
        ippFindAttribute(response.get(), "printer-state-message", IPP_TAG_TEXT);
    return message ? QString::fromUtf8(ippGetString(message, 0, nullptr)).trimmed() : QString();
}

} // namespace

PrintQueueStatus CupsPrintQueues::status(const QString& queue) {
    using State = PrintQueueStatus::State;
    const std::unique_ptr<http_t, HttpClose> http(httpConnect2(cupsServer(), ippPort(), nullptr,
                                                               AF_UNSPEC, cupsEncryption(), 1,
                                                               ConnectTimeoutMs, nullptr));
    if (!http)
        return {State::ServiceDown, {}};
    const std::unique_ptr<cups_dest_t, DestFree> dest(
        cupsGetNamedDest(http.get(), queue.toLocal8Bit().constData(), nullptr));
    if (!dest) {
        if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
            return {State::Missing, {}};
        return {State::Failed, lastError()};
    }
    const char* accepting =
        cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    if (accepting && qstrcmp(accepting, "false") == 0)
        return {State::Rejecting, stateMessage(http.get(), *dest)};
    return {};
}

QString CupsPrintQueues::submit(const QString& queue, const QString& pdfFile, const QString& title,
                                const QPageSize& paper) {
    cups_option_t* options = nullptr;
    int count = 0;
    if (!paper.key().isEmpty())
        count = cupsAddOption("media", paper.key().toUtf8().constData(), count, &options);
    const int id = cupsPrintFile(queue.toLocal8Bit().constData(), pdfFile.toLocal8Bit().constData(),
                                 title.toUtf8().constData(), count, options);
    cupsFreeOptions(count, options);
    return id == 0 ? lastError() : QString();
}

std::unique_ptr<PrintQueues> systemPrintQueues() {
    return std::make_unique<CupsPrintQueues>();
}
