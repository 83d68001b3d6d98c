#include "modes.h"

namespace {

class TableMode : public Mode {
  public:
    void add_options(CLI::App& app) override { app.add_flag("--table", chosen_); }
    bool chosen(const Context&) const override { return chosen_; }
    const char* usage() const override { return "  voxa --table ...   (to come)\n"; }
    int run(Context&) override { throw UsageError("--table is not available yet"); }

  private:
    bool chosen_ = false;
};

} // namespace

std::unique_ptr<Mode> make_table_mode() {
    return std::make_unique<TableMode>();
}
