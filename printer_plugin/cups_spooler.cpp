// CUPS behind the plug-in's spooler interface, for every system but Windows.
#ifndef _WIN32

#include "printer_plugin/cups_spooler.h"

#include <cups/cups.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <string>

#include "printer_plugin/spooler.h"

namespace printer_plugin {
namespace {

// The sizes are compared first, so the walk over `a` cannot run past the end of `b`. The casts are
// needed because std::tolower is undefined for negative values.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Device schemes of printers reached over the network, or found on it.
constexpr std::string_view kNetworkSchemes[] = {"socket", "ipp", "ipps",  "http", "https",
                                                "lpd",    "smb", "dnssd", "mdns", "snmp"};

// cupsd's own rule for queue names: printable, no blank, slash, backslash, quote, '?' or '#'.
bool isValidQueueName(const std::string& name) {
  if (name.empty() || name.size() > 127) return false;
  // The bytes are read as unsigned so that those of a UTF-8 name, 128 and above, pass; as negative
  // chars they would fail the `c <= ' '` test.
  for (unsigned char c : name) {
    if (c <= ' ' || c == 127 || c == '/' || c == '\\' || c == '?' || c == '\'' || c == '"' ||
        c == '#') {
      return false;
    }
  }
  return true;
}

// The attribute's first value; empty when the attribute is missing or holds no string, since
// ippGetString() gives null for both.
std::string text(ipp_attribute_t* attr) {
  const char* value = ippGetString(attr, 0, nullptr);
  return value ? std::string(value) : std::string();
}

// Drops "none", the IPP keyword for nothing to report, so that an empty list means no reasons and
// readiness() can fall back to other wording.
std::vector<std::string> keywords(ipp_attribute_t* attr) {
  std::vector<std::string> list;
  for (int i = 0; attr && i < ippGetCount(attr); ++i) {
    const char* value = ippGetString(attr, i, nullptr);
    if (value && std::string_view(value) != "none") list.emplace_back(value);
  }
  return list;
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

struct IppDeleter {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using IppPtr = std::unique_ptr<ipp_t, IppDeleter>;

// A null response means cupsDoRequest() got no answer; otherwise the successful IPP statuses are
// those up to the constant compared here.
bool succeeded(const IppPtr& response) {
  return response && ippGetStatusCode(response.get()) <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

// The client library keeps its settings and its connection per thread, so each thread that asks
// sets the password callback first. The default would ask for a password on the terminal and
// block; a queue that wants one simply fails instead.
void prepareThisThread() {
  thread_local bool prepared = false;
  if (prepared) return;
  cupsSetPasswordCB2(
      [](const char*, http_t*, const char*, const char*, void*) -> const char* { return nullptr; },
      nullptr);
  prepared = true;
}

// One request to the scheduler, as this user, asking for `attributes`; null when it failed.
template <size_t N>
IppPtr ask(ipp_op_t operation, const char* const (&attributes)[N], const char* printerUri = nullptr,
           int jobId = 0) {
  prepareThisThread();
  // Left as a bare pointer because cupsDoRequest() takes the request over and frees it, even on
  // failure. Only the response is owned here.
  ipp_t* request = ippNewRequest(operation);
  if (printerUri)
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri);
  // Job ids start at 1, so the default 0 leaves the attribute out.
  if (jobId > 0) ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(N), nullptr, attributes);
  IppPtr response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
  return succeeded(response) ? std::move(response) : nullptr;
}

// The user's default queue: LPDEST or PRINTER, else the user's own choice in lpoptions, else
// the server's default. An instance ("name/instance") names its queue.
std::string defaultQueueName() {
  // With neither name nor instance given, the library looks up the default. It returns a copy that
  // the caller must free, so the name is taken out before cupsFreeDests().
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
  if (!dest) return {};
  std::string queue = dest->name ? dest->name : "";
  cupsFreeDests(1, dest);
  if (const auto slash = queue.find('/'); slash != std::string::npos) queue.resize(slash);
  return queue;
}

// Maps the spooler's document calls onto CUPS jobs. startDocument() creates an empty job, write()
// sends its single document and endDocument() clears the way for the next, cancelling a job that
// got no data. Sent jobs stay listed under the handle, so jobs() can ask for their outcome until
// close(). There is no lock around the table of open queues: the calls must come from one thread
// at a time, as SpoolerDesk makes them.
class CupsSpooler : public Spooler {
 public:
  // The response is one flat run of attributes in which each printer is a stretch tagged
  // IPP_TAG_PRINTER, ended by an attribute of another group. The outer loop finds a stretch, and
  // the inner one reads it to its end, whatever order the attributes come in; only then is the
  // queue judged. A failed request gives an empty list.
  std::vector<PrinterDescription> printers() override {
    static const char* const kAttributes[] = {"printer-name",
                                              "printer-make-and-model",
                                              "device-uri",
                                              "printer-location",
                                              "printer-type",
                                              "printer-state",
                                              "printer-is-accepting-jobs",
                                              "printer-state-reasons"};
    const IppPtr response = ask(IPP_OP_CUPS_GET_PRINTERS, kAttributes);
    if (!response) return {};

    const std::string defaultName = defaultQueueName();
    std::vector<PrinterDescription> list;
    ipp_attribute_t* attr = ippFirstAttribute(response.get());
    while (attr) {
      while (attr && ippGetGroupTag(attr) != IPP_TAG_PRINTER)
        attr = ippNextAttribute(response.get());
      if (!attr) break;
      PrinterDescription p;
      std::string deviceUri;
      int type = 0;
      // These starting values stand when the server leaves an attribute out: such a queue counts
      // as idle and accepting jobs.
      int state = IPP_PSTATE_IDLE;
      bool accepting = true;
      std::vector<std::string> reasons;
      for (; attr && ippGetGroupTag(attr) == IPP_TAG_PRINTER;
           attr = ippNextAttribute(response.get())) {
        // An attribute may have no name, and a string_view must not be built from null.
        const std::string_view key = ippGetName(attr) ? ippGetName(attr) : "";
        if (key == "printer-name") {
          p.name = text(attr);
        } else if (key == "printer-make-and-model") {
          p.model = text(attr);
        } else if (key == "device-uri") {
          deviceUri = text(attr);
        } else if (key == "printer-location") {
          p.location = text(attr);
        } else if (key == "printer-type") {
          type = ippGetInteger(attr, 0);
        } else if (key == "printer-state") {
          state = ippGetInteger(attr, 0);
        } else if (key == "printer-is-accepting-jobs") {
          accepting = ippGetBoolean(attr, 0) != 0;
        } else if (key == "printer-state-reasons") {
          for (int i = 0; i < ippGetCount(attr); ++i) {
            if (const char* r = ippGetString(attr, i, nullptr)) reasons.emplace_back(r);
          }
        }
      }
      // `attr` already stands past this printer, so the next round goes on with the following one.
      if (p.name.empty() || !isListedCupsQueue(type, deviceUri)) continue;
      p.isDefault = !defaultName.empty() && p.name == defaultName;
      p.available = isAvailableCupsQueue(state, accepting, reasons);
      list.push_back(std::move(p));
    }
    // Runs on the filtered list, so a queue that is left out does not use up a port name.
    assignCupsPortNames(list);
    return list;
  }

  std::optional<PrinterHandle> open(const std::string& name) override {
    // The name goes into a request path: anything cupsd would not accept as a queue name is
    // refused here instead.
    if (!isValidQueueName(name)) return std::nullopt;
    // This URI only names the queue inside the requests, which themselves travel over the
    // library's default connection. A name that does not fit the buffer once encoded makes the
    // assembly fail.
    char uri[HTTP_MAX_URI];
    if (httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost",
                         ippPort(), "/printers/%s", name.c_str()) != HTTP_URI_STATUS_OK) {
      return std::nullopt;
    }
    static const char* const kAttributes[] = {"printer-name"};
    // Asked only to learn whether the queue exists. Nothing is held open on the server; the handle
    // is just a key into open_.
    if (!ask(IPP_OP_GET_PRINTER_ATTRIBUTES, kAttributes, uri)) return std::nullopt;
    const PrinterHandle handle = nextHandle_++;
    open_[handle] = Queue{name, uri};
    return handle;
  }

  QueueReadiness readiness(PrinterHandle handle) override {
    const Queue* queue = find(handle);
    if (!queue) return {false, "the printer is not open"};
    static const char* const kAttributes[] = {"printer-state", "printer-is-accepting-jobs",
                                              "printer-state-reasons", "printer-state-message"};
    const IppPtr response = ask(IPP_OP_GET_PRINTER_ATTRIBUTES, kAttributes, queue->uri.c_str());
    // A state that cannot be read stops nothing: the job's own outcome is still checked.
    if (!response) return {};
    // A missing state reads as 0, which is not IPP_PSTATE_STOPPED, so its absence alone does not
    // make the queue unready.
    const int state =
        ippGetInteger(ippFindAttribute(response.get(), "printer-state", IPP_TAG_ZERO), 0);
    ipp_attribute_t* accepting =
        ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_ZERO);
    const std::vector<std::string> reasons =
        keywords(ippFindAttribute(response.get(), "printer-state-reasons", IPP_TAG_ZERO));
    if (isAvailableCupsQueue(state, !accepting || ippGetBoolean(accepting, 0), reasons)) return {};
    // The first wording that has text wins: the server's message, then the reason keywords, then a
    // plain word. A stopped queue "till" with no message and the reason "paused" gives "printer
    // till is not ready: paused".
    std::string why = text(ippFindAttribute(response.get(), "printer-state-message", IPP_TAG_ZERO));
    if (why.empty()) why = joined(reasons);
    if (why.empty()) why = state == IPP_PSTATE_STOPPED ? "stopped" : "not accepting jobs";
    return {false, "printer " + queue->name + " is not ready: " + why};
  }

  // Asks the server about each job sent through this handle and reduces the answers to one: the
  // verdict whose JobsState compares lowest. The order of that enum therefore decides which job
  // speaks for the handle. On a tie the earlier job's reasons stay.
  JobsReport jobs(PrinterHandle handle) override {
    Queue* queue = find(handle);
    if (!queue) return {};
    JobsReport report;
    for (const int job : queue->jobs) {
      const JobState current = jobState(*queue, job);
      JobsState verdict = JobsState::printed;
      switch (current.state) {
        case IPP_JSTATE_COMPLETED:
          break;
        case IPP_JSTATE_PROCESSING:
          verdict = JobsState::processing;
          break;
        case IPP_JSTATE_PENDING:
          verdict = JobsState::pending;
          break;
        default:  // held, stopped, canceled, aborted, or a job the server no longer knows
          verdict = JobsState::failed;
          break;
      }
      if (verdict < report.state) report = {verdict, current.reasons};
    }
    if (report.state != JobsState::printed) {
      // The queue's trouble may be what holds the job up, so it is added to the job's own reasons,
      // after "; " when there are some.
      const QueueReadiness ready = readiness(handle);
      if (!ready.ready) report.reason += (report.reason.empty() ? "" : "; ") + ready.reason;
    }
    return report;
  }

  // Deals with jobs whose document went out, which cancelUnfinishedJob() leaves alone. Every job
  // not in one of the three final states gets a cancel request, including one whose state came
  // back as 0. The list itself is kept, so jobs() still asks about them afterwards.
  void cancelUnfinishedJobs(PrinterHandle handle) override {
    Queue* queue = find(handle);
    if (!queue) return;
    for (const int job : queue->jobs) {
      const int state = jobState(*queue, job).state;
      if (state != IPP_JSTATE_COMPLETED && state != IPP_JSTATE_CANCELED &&
          state != IPP_JSTATE_ABORTED) {
        prepareThisThread();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue->name.c_str(), job, 0);
      }
    }
  }

  // Jobs already sent are left to print; only a current job without its document is cancelled. A
  // caller that wants the sent ones stopped must call cancelUnfinishedJobs() first, because the
  // list goes with the handle.
  bool close(PrinterHandle handle) override {
    auto it = open_.find(handle);
    if (it == open_.end()) return false;
    cancelUnfinishedJob(it->second);
    open_.erase(it);
    return true;
  }

  // Refused while another job is current, so endDocument() has to come between two documents.
  // Types other than RAW are refused because write() labels all data CUPS_FORMAT_RAW.
  bool startDocument(PrinterHandle handle, const std::string& documentName,
                     const std::string& dataType) override {
    Queue* queue = find(handle);
    if (!queue || queue->jobId != 0 || dataType != "RAW") return false;
    prepareThisThread();
    const int job =
        cupsCreateJob(CUPS_HTTP_DEFAULT, queue->name.c_str(), documentName.c_str(), 0, nullptr);
    if (job <= 0) return false;
    queue->jobId = job;
    queue->documentName = documentName;
    queue->documentSent = false;
    return true;
  }

  // Nothing is sent for a page: this only tells whether write() can still deliver the current
  // job's document.
  bool startPage(PrinterHandle handle) override {
    const Queue* queue = find(handle);
    return queue && queue->jobId != 0 && !queue->documentSent;
  }

  // Answers `size` or 0, never a partial count. On failure documentSent stays false, so
  // endDocument() cancels the job and it never enters `jobs`. A second write to the same job gives
  // 0.
  uint32_t write(PrinterHandle handle, const uint8_t* data, uint32_t size) override {
    Queue* queue = find(handle);
    if (!queue || queue->jobId == 0 || queue->documentSent) return 0;
    // cupsd takes no empty document: nothing is sent, and endDocument cancels the empty job.
    if (size == 0) return 0;
    // The job's one and only document, sent in one piece.
    prepareThisThread();
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue->name.c_str(), queue->jobId,
                          queue->documentName.c_str(), CUPS_FORMAT_RAW,
                          1) != HTTP_STATUS_CONTINUE) {
      return 0;
    }
    // The result is kept instead of returning at once, because cupsFinishDocument() must run after
    // a failed send too.
    const bool sent = cupsWriteRequestData(CUPS_HTTP_DEFAULT, reinterpret_cast<const char*>(data),
                                           size) == HTTP_STATUS_CONTINUE;
    // Finishing also reads the answer, so the connection is ready for the next request.
    const bool finished =
        cupsFinishDocument(CUPS_HTTP_DEFAULT, queue->name.c_str()) <= IPP_STATUS_OK_EVENTS_COMPLETE;
    if (!sent || !finished) return 0;
    queue->documentSent = true;
    queue->jobs.push_back(queue->jobId);
    return size;
  }

  void endPage(PrinterHandle) override {}

  void endDocument(PrinterHandle handle) override {
    if (Queue* queue = find(handle)) cancelUnfinishedJob(*queue);
  }

 private:
  struct Queue {
    std::string name;
    std::string uri;
    int jobId = 0;          // the job between startDocument and endDocument
    std::vector<int> jobs;  // every job whose document went out, oldest first
    std::string documentName;
    // Has a meaning only while jobId is not 0: it tells cancelUnfinishedJob() whether the job may
    // be left to print.
    bool documentSent = false;
  };

  struct JobState {
    int state = 0;  // 0: the server does not know the job
    std::string reasons;
  };

  // A request that fails gives state 0 as well, which jobs() counts as failed and
  // cancelUnfinishedJobs() as not finished.
  static JobState jobState(const Queue& queue, int job) {
    static const char* const kAttributes[] = {"job-state", "job-state-reasons"};
    const IppPtr response = ask(IPP_OP_GET_JOB_ATTRIBUTES, kAttributes, queue.uri.c_str(), job);
    if (!response) return {};
    return {ippGetInteger(ippFindAttribute(response.get(), "job-state", IPP_TAG_ZERO), 0),
            joined(keywords(ippFindAttribute(response.get(), "job-state-reasons", IPP_TAG_ZERO)))};
  }

  // The pointer stays good while other queues are opened or closed, as std::map does not move its
  // elements; closing this handle ends it.
  Queue* find(PrinterHandle handle) {
    auto it = open_.find(handle);
    return it == open_.end() ? nullptr : &it->second;
  }

  // Ends the current job; one whose document never arrived is cancelled.
  static void cancelUnfinishedJob(Queue& queue) {
    if (queue.jobId != 0 && !queue.documentSent) {
      prepareThisThread();
      cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.name.c_str(), queue.jobId, 0);
    }
    // Clearing both fields lets startDocument() accept the next job and makes a repeated call,
    // such as close() after endDocument(), do nothing.
    queue.jobId = 0;
    queue.documentSent = false;
  }

  std::map<PrinterHandle, Queue> open_;
  // Counts up and is not reused, so a handle kept after close() finds no queue instead of another
  // one.
  PrinterHandle nextHandle_ = 1;
};

}  // namespace

namespace {

// The bytes of the first `units` UTF-16 code units of a UTF-8 text (the application cuts there),
// never half a character.
std::string utf16Prefix(const std::string& text, std::size_t units) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte gives the character's length in UTF-8. Only four-byte characters need two
    // UTF-16 units: with three units, "ab" followed by an emoji is cut to "ab", since one unit is
    // left and the emoji needs two.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::size_t width = length == 4 ? 2 : 1;
    if (width > units || at + length > text.size()) break;
    units -= width;
    at += length;
  }
  return text.substr(0, at);
}

}  // namespace

// Works in list order, so the earlier of two clashing queues keeps its name. "printer-kitchen-01"
// keeps its full name and takes the key "printer-kitchen-"; "printer-kitchen-02" has the same
// first 16 characters and becomes "printer-kitche~2".
void assignCupsPortNames(std::vector<PrinterDescription>& printers) {
  std::vector<std::string> taken;
  auto isTaken = [&taken](const std::string& key) {
    return std::find(taken.begin(), taken.end(), key) != taken.end();
  };
  for (PrinterDescription& p : printers) {
    std::string port = p.name;
    std::string key = utf16Prefix(port, kPortNameIdentityLength);
    for (int n = 2; isTaken(key); ++n) {
      const std::string ending = "~" + std::to_string(n);
      // The name is shortened by the length of the ending, so the result stays within 16 units and
      // can serve as its own key, also when "~9" grows to "~10".
      port = utf16Prefix(p.name, kPortNameIdentityLength - ending.size()) + ending;
      key = port;
    }
    taken.push_back(key);
    p.portName = std::move(port);
  }
}

// Decides by the type bits first, then by the scheme of the device address. Schemes not named
// here, such as "usb", are listed, and so is an address without a colon, including an empty one.
bool isListedCupsQueue(int printerType, std::string_view deviceUri) {
  constexpr int kNotLocal =
      CUPS_PRINTER_REMOTE | CUPS_PRINTER_DISCOVERED | CUPS_PRINTER_FAX | CUPS_PRINTER_CLASS;
  if (printerType & kNotLocal) return false;
  const auto colon = deviceUri.find(':');
  if (colon == std::string_view::npos) return true;
  const std::string_view scheme = deviceUri.substr(0, colon);
  if (equalsIgnoringCase(scheme, "beh")) {
    std::string_view wrapped = deviceUri.substr(colon + 1);
    if (wrapped.starts_with('/')) wrapped.remove_prefix(1);
    for (int field = 0; field < 3; ++field) {
      const auto slash = wrapped.find('/');
      if (slash == std::string_view::npos) return true;
      wrapped.remove_prefix(slash + 1);
    }
    return isListedCupsQueue(printerType, wrapped);
  }
  if (equalsIgnoringCase(scheme, "implicitclass")) return false;
  for (std::string_view network : kNetworkSchemes) {
    if (equalsIgnoringCase(scheme, network)) return false;
  }
  for (std::string_view other : {"fax", "parallel", "file"}) {
    if (equalsIgnoringCase(scheme, other)) return false;
  }
  return true;
}

bool isAvailableCupsQueue(int printerState, bool acceptingJobs,
                          const std::vector<std::string>& stateReasons) {
  if (printerState == IPP_PSTATE_STOPPED || !acceptingJobs) return false;
  for (std::string_view reason : stateReasons) {
    // Reasons come with a severity suffix: "offline-report", "paused-error", ...
    for (std::string_view suffix : {"-error", "-warning", "-report"}) {
      // At most one suffix is cut, and never the whole reason. "offline-report" becomes "offline"
      // and rules the queue out; "media-empty-error" becomes "media-empty" and does not.
      if (reason.size() > suffix.size() && reason.ends_with(suffix)) {
        reason.remove_suffix(suffix.size());
        break;
      }
    }
    if (reason == "offline" || reason == "paused") return false;
  }
  return true;
}

std::unique_ptr<Spooler> createSystemSpooler() {
  return std::make_unique<CupsSpooler>();
}

}  // namespace printer_plugin

#endif  // !_WIN32
