// Shared helpers of the gap checker's tests: reading a sample file into its
// items, and checking items on several threads.
#ifndef GAPCHECK_TEST_FIXTURE_H
#define GAPCHECK_TEST_FIXTURE_H

#include "checks.h"
#include "input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace gapcheck_test {

inline std::string sample(const std::string& name) {
    return std::string(VOXA_DATA_DIR) + "/primegaps/" + name;
}

inline std::vector<gapcheck::Item> read_items(const std::string& path) {
    std::string error;
    auto source = gapcheck::open_source(path, &error);
    EXPECT_TRUE(source) << error;
    std::vector<gapcheck::Item> items;
    if (!source) return items;
    for (;;) {
        gapcheck::Item item;
        if (!source->next(item)) break;
        items.push_back(std::move(item));
    }
    return items;
}

// Items from text, through a temporary file (record files or SQL dumps).
inline std::vector<gapcheck::Item> read_text(const std::string& text, bool sql = false) {
    std::FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    auto source = sql ? gapcheck::sql_source(f, "test") : gapcheck::text_source(f, "test");
    std::vector<gapcheck::Item> items;
    for (;;) {
        gapcheck::Item item;
        if (!source->next(item)) break;
        items.push_back(std::move(item));
    }
    source.reset();
    std::fclose(f);
    return items;
}

// Results of every item, checked on all cores (records are independent).
inline std::vector<gapcheck::Result> check_all(const std::vector<gapcheck::Item>& items,
                                               const gapcheck::CheckOptions& options) {
    std::vector<gapcheck::Result> results(items.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> threads;
    const unsigned n = std::max(2u, std::thread::hardware_concurrency());
    for (unsigned t = 0; t < n; ++t)
        threads.emplace_back([&] {
            for (size_t i; (i = next++) < items.size();)
                results[i] = gapcheck::check_now(items[i], options);
        });
    for (auto& t : threads) t.join();
    return results;
}

inline gapcheck::CheckOptions fields_only() {
    gapcheck::CheckOptions o;
    o.endpoints = false;
    return o;
}

} // namespace gapcheck_test

#endif
