#include "modes.h"

namespace {

class SumMode : public Mode {
  public:
    void add_options(CLI::App& app) override { app.add_flag("--sum", chosen_); }
    bool chosen(const Context&) const override { return chosen_; }
    const char* usage() const override { return "  voxa --sum ...   (to come)\n"; }
    int run(Context&) override { throw UsageError("--sum is not available yet"); }

  private:
    bool chosen_ = false;
};

} // namespace

std::unique_ptr<Mode> make_sum_mode() {
    return std::make_unique<SumMode>();
}
