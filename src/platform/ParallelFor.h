#pragma once

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

// Runs work(i) for every i in [0, count) on up to `workers` threads (the
// calling one among them; by default the machine's cores, 2 to 8), each
// taking the next index as it finishes one; returns when all are done.
template <class Work> void parallelFor(qsizetype count, Work&& work, int workers = 0) {
    if (count <= 0)
        return;
    if (workers <= 0)
        workers = std::clamp(int(std::thread::hardware_concurrency()), 2, 8);
    std::atomic<qsizetype> next{0};
    auto run = [&] {
        for (qsizetype i = next.fetch_add(1); i < count; i = next.fetch_add(1))
            work(i);
    };
    std::vector<std::thread> threads;
    for (qsizetype t = 1; t < std::min<qsizetype>(workers, count); ++t)
        threads.emplace_back(run);
    run();
    for (std::thread& thread : threads)
        thread.join();
}
