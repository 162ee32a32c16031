/*
 * Asks the CUPS service how a queue would meet a job, and hands it finished PDF files. Both go
 * through one table of function pointers filled from the library on first use, and give back the
 * table's failure text when it could not be filled. status() opens a connection of its own, looks
 * the queue up on it, and asks for the operator's reason only when the queue rejects jobs.
 * submit() needs no connection from here. An error text belongs to the latest CUPS call, so it is
 * read before another request is made.
 */
#include "platform/qt/PrintQueues.h"

#include <cups/cups.h>

#include <dlfcn.h>

#include <memory>
#include <type_traits>

namespace {

// A service that does not answer within this is taken as not running; the question is asked as
// a job starts, while the program waits for it.
constexpr int ConnectTimeoutMs = 5000;

// The print system's library, loaded when a job first asks for it: linked, it and the nineteen
// libraries it needs (encryption, Kerberos, service discovery) would be loaded at every start,
// some 4 ms before the window shows, for a program that mostly never prints.
struct Cups {
    // decltype takes each pointer's type from the CUPS header without using the function itself,
    // so calls are checked by the compiler while the program stays unlinked from the library.
    decltype(&::httpConnect2) httpConnect2 = nullptr;
    decltype(&::httpClose) httpClose = nullptr;
    decltype(&::cupsServer) cupsServer = nullptr;
    decltype(&::ippPort) ippPort = nullptr;
    decltype(&::cupsEncryption) cupsEncryption = nullptr;
    decltype(&::cupsGetNamedDest) cupsGetNamedDest = nullptr;
    decltype(&::cupsFreeDests) cupsFreeDests = nullptr;
    decltype(&::cupsLastError) cupsLastError = nullptr;
    decltype(&::cupsLastErrorString) cupsLastErrorString = nullptr;
    decltype(&::cupsGetOption) cupsGetOption = nullptr;
    decltype(&::ippNewRequest) ippNewRequest = nullptr;
    decltype(&::ippAddString) ippAddString = nullptr;
    decltype(&::ippAddStrings) ippAddStrings = nullptr;
    decltype(&::cupsDoRequest) cupsDoRequest = nullptr;
    decltype(&::ippFindAttribute) ippFindAttribute = nullptr;
    decltype(&::ippGetString) ippGetString = nullptr;
    decltype(&::ippDelete) ippDelete = nullptr;
    decltype(&::cupsAddOption) cupsAddOption = nullptr;
    decltype(&::cupsPrintFile) cupsPrintFile = nullptr;
    decltype(&::cupsFreeOptions) cupsFreeOptions = nullptr;
    QString failure; // why the library could not be used; empty when it can

    // Loaded once, for the life of the program.
    static const Cups& library() {
        // A failed load is kept as well: the library is not tried again until the program
        // restarts.
        static const Cups cups = load();
        return cups;
    }

private:
    static Cups load() {
        Cups cups;
        // RTLD_NOW resolves the library's own symbols here, so an unusable library fails at this
        // line and not in the middle of a job. The handle is never closed, because the pointers
        // taken from it are used until the program ends.
        void* const library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            cups.failure = QString::fromLocal8Bit(dlerror());
            return cups;
        }
        // The member gives the type and the string gives the symbol. The compiler cannot tell
        // whether the two belong together, so a new entry needs the same name in both places.
        const auto take = [&cups, library](auto& function, const char* name) {
            function =
                reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            // Only the first missing name is kept, and the remaining lookups still run. Once
            // failure is set some pointers may be null, so callers test it before they use any of
            // them.
            if (!function && cups.failure.isEmpty())
                cups.failure = QStringLiteral("libcups.so.2 has no %1").arg(QLatin1String(name));
        };
        take(cups.httpConnect2, "httpConnect2");
        take(cups.httpClose, "httpClose");
        take(cups.cupsServer, "cupsServer");
        take(cups.ippPort, "ippPort");
        take(cups.cupsEncryption, "cupsEncryption");
        take(cups.cupsGetNamedDest, "cupsGetNamedDest");
        take(cups.cupsFreeDests, "cupsFreeDests");
        take(cups.cupsLastError, "cupsLastError");
        take(cups.cupsLastErrorString, "cupsLastErrorString");
        take(cups.cupsGetOption, "cupsGetOption");
        take(cups.ippNewRequest, "ippNewRequest");
        take(cups.ippAddString, "ippAddString");
        take(cups.ippAddStrings, "ippAddStrings");
        take(cups.cupsDoRequest, "cupsDoRequest");
        take(cups.ippFindAttribute, "ippFindAttribute");
        take(cups.ippGetString, "ippGetString");
        take(cups.ippDelete, "ippDelete");
        take(cups.cupsAddOption, "cupsAddOption");
        take(cups.cupsPrintFile, "cupsPrintFile");
        take(cups.cupsFreeOptions, "cupsFreeOptions");
        return cups;
    }
};

// Needs a library that loaded without failure, and must come before another request replaces the
// message.
QString lastError() {
    return QString::fromUtf8(Cups::library().cupsLastErrorString());
}

// What the queue's operator gave as the reason (cupsreject -r), if anything.
QString stateMessage(http_t* http, const cups_dest_t& dest) {
    const Cups& cups = Cups::library();
    // Without the queue's address there is nothing to ask, and the rejection is reported with an
    // empty reason.
    const char* uri = cups.cupsGetOption("printer-uri-supported", dest.num_options, dest.options);
    if (!uri)
        return {};
    ipp_t* request = cups.ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    const char* const wanted[] = {"printer-state-message"};
    // The 1 is the number of strings in wanted and has to grow with it. Naming the attribute keeps
    // the service from sending the queue's full description.
    cups.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1,
                       nullptr, wanted);
    // cupsDoRequest frees the request whether or not it succeeds, so only the response is deleted
    // below.
    ipp_t* const response = cups.cupsDoRequest(http, request, "/");
    if (!response)
        return {};
    ipp_attribute_t* message =
        cups.ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT);
    // ippGetString points into the response, so the text is copied into a QString before
    // ippDelete.
    const QString text =
        message ? QString::fromUtf8(cups.ippGetString(message, 0, nullptr)).trimmed() : QString();
    cups.ippDelete(response);
    return text;
}

} // namespace

PrintQueueStatus CupsPrintQueues::status(const QString& queue) {
    using State = PrintQueueStatus::State;
    const Cups& cups = Cups::library();
    if (!cups.failure.isEmpty())
        return {State::Failed, cups.failure};
    const auto closeHttp = [&cups](http_t* http) { cups.httpClose(http); };
    // Tries IPv4 and IPv6 and waits at most 5000 ms. Declared before dest, the connection is
    // closed after dest has been freed, on each way out.
    const std::unique_ptr<http_t, decltype(closeHttp)> http(
        cups.httpConnect2(cups.cupsServer(), cups.ippPort(), nullptr, AF_UNSPEC,
                          cups.cupsEncryption(), 1, ConnectTimeoutMs, nullptr),
        closeHttp);
    if (!http)
        return {State::ServiceDown, {}};
    const auto freeDest = [&cups](cups_dest_t* dest) { cups.cupsFreeDests(1, dest); };
    // cupsGetNamedDest returns a list of one, which is why the deleter frees a count of 1. The
    // null asks for the queue itself, not a named instance of it.
    const std::unique_ptr<cups_dest_t, decltype(freeDest)> dest(
        cups.cupsGetNamedDest(http.get(), queue.toLocal8Bit().constData(), nullptr), freeDest);
    if (!dest) {
        // A name the service does not know is told apart from a lookup that failed for another
        // reason, whose text is passed on.
        if (cups.cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
            return {State::Missing, {}};
        return {State::Failed, lastError()};
    }
    const char* accepting =
        cups.cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    // Only an explicit "false" counts as rejecting; a queue that does not report the option is
    // taken as accepting.
    if (accepting && qstrcmp(accepting, "false") == 0)
        return {State::Rejecting, stateMessage(http.get(), *dest)};
    // The default status is Accepting with an empty reason.
    return {};
}

QString CupsPrintQueues::submit(const QString& queue, const QString& pdfFile, const QString& title,
                                const QPageSize& paper) {
    const Cups& cups = Cups::library();
    if (!cups.failure.isEmpty())
        return cups.failure;
    cups_option_t* options = nullptr;
    int count = 0;
    // cupsAddOption allocates the list and returns its new length: a paper with the key "A4" takes
    // count from 0 to 1. Without a key the list stays null with count 0 and no paper is asked for.
    if (!paper.key().isEmpty())
        count = cups.cupsAddOption("media", paper.key().toUtf8().constData(), count, &options);
    const int id =
        cups.cupsPrintFile(queue.toLocal8Bit().constData(), pdfFile.toLocal8Bit().constData(),
                           title.toUtf8().constData(), count, options);
    // Freeing the options makes no request, so lastError() below still reads what cupsPrintFile
    // left. That call returns the job's number, or 0 when it failed.
    cups.cupsFreeOptions(count, options);
    return id == 0 ? lastError() : QString();
}

// Creating the object does not load the library; the first status() or submit() does.
std::unique_ptr<PrintQueues> systemPrintQueues() {
    return std::make_unique<CupsPrintQueues>();
}
