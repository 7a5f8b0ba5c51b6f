// A started worker: takes its task, opens the worksheet once and evaluates
// the chunks of points it is sent until the caller closes the exchange.
#include <csignal>

#include "child_process.h"
#include "sheetfile.h"
#include "study_impl.h"
#include "studies/workers.h"
#include "worker_protocol.h"

namespace studies {

namespace {

volatile std::sig_atomic_t gStop = 0;
extern "C" void onStop(int) { gStop = 1; }

// The caller showed what the worksheet's loading had to say; its workers
// open it without saying it again.
Status loadQuietly(Study &study, const std::string &path) {
    wkswin_sink sink = nullptr;
    void *user = nullptr;
    wkswin_get_sink(&sink, &user);
    wkswin_set_sink([](const char *, void *) {}, nullptr);
    Status s = study.load(path);
    wkswin_set_sink(sink, user);
    return s;
}

// The study of the task, the cells named by address as the caller found them.
Status openTask(Study &study, const protocol::Task &task, const HookFactory &hooks, PointHook *hook) {
    Status s = loadQuietly(study, task.sheet);
    for (const auto &[col, row] : task.inputs)
        if (s.ok()) s = study.addInput(addressText(col, row));
    for (const auto &[col, row] : task.outputs)
        if (s.ok()) s = study.addOutput(addressText(col, row));
    if (s.ok() && !task.hook.empty()) {
        s = hooks ? hooks(task.hook, hook) : Status::failure(64, "this worker knows no hooks");
        if (s.ok() && !*hook) s = Status::failure(64, "the worker has no hook '" + task.hook.name + "'");
    }
    return s;
}

// Evaluates one chunk, sending the records as it goes; false when the run
// must end here (a failed hook, a stop, a caller gone).
bool evaluateChunk(Study &study, const PointHook &hook, process::ParentLink &link, long first,
                   uint32_t count, const std::vector<double> &inputs) {
    const size_t width = study.inputs().size();
    std::vector<Value> out;
    std::string buffer;
    for (uint32_t k = 0; k < count; ++k) {
        if (gStop) break;
        const long index = first + long(k);
        study.evaluate(inputs.data() + size_t(k) * width, &out,
                       hook ? Study::Scope::WholeSheet : Study::Scope::Outputs);
        const Status s = hook ? hook(study.engine(), index) : Status();
        protocol::appendRecord(buffer, index, s, out);
        if (hook || !s.ok() || buffer.size() > 4096) {
            if (!link.write(buffer.data(), buffer.size())) return false;
            buffer.clear();
        }
        if (!s.ok()) return false;
    }
    if (!buffer.empty() && !link.write(buffer.data(), buffer.size())) return false;
    return !gStop;
}

}  // namespace

int serveStudyWorker(const HookFactory &hooks) {
    std::signal(SIGINT, onStop);
    std::signal(SIGTERM, onStop);
    process::ParentLink link;
    const auto read = [&link](char *p, size_t n) { return link.readExactly(p, n); };
    protocol::Task task;
    if (!protocol::readTask(read, &task)) return 64;
    Study study;
    PointHook hook;
    protocol::Hello hello;
    hello.processId = process::processId();
    hello.status = openTask(study, task, hooks, &hook);
    const std::string greeting = protocol::encodeHello(hello);
    if (!link.write(greeting.data(), greeting.size())) return 74;
    if (!hello.status.ok()) return hello.status.code;

    const size_t width = study.inputs().size();
    std::vector<double> inputs;
    for (;;) {
        char tag = 0;
        int64_t first = 0;
        uint32_t count = 0;
        if (!link.readExactly(&tag, 1)) return gStop ? kCancelled : 0;  // the end of the work
        if (tag != protocol::kChunkTag || !link.readExactly(reinterpret_cast<char *>(&first), 8) ||
            !link.readExactly(reinterpret_cast<char *>(&count), 4) || count > (1u << 20))
            return 74;
        inputs.resize(size_t(count) * width);
        if (!inputs.empty() &&
            !link.readExactly(reinterpret_cast<char *>(inputs.data()), inputs.size() * sizeof(double)))
            return 74;
        if (!evaluateChunk(study, hook, link, long(first), count, inputs)) return gStop ? kCancelled : 74;
    }
}

}  // namespace studies
