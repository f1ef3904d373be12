#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "archive/tape_documents.h"
#include "export/json_export.h"
#include "overview/turnover.h"
#include "support/load_tape.h"

namespace tavrelo::testing {

// Three months of a busy shop for tools/register's GenerateDocuments: about 540 documents a day
// from 1 February 2017 into April.
constexpr std::int32_t kMonthsOfDocuments = 36000;

inline bool IsZReport(const std::string& document) {
    return document.find("><Z") != std::string::npos;
}

// The fiscal number (DAT FN) of a document.
inline std::string FnOf(const std::string& document) {
    const auto at = document.find("FN=\"") + 4;
    return document.substr(at, document.find('"', at) - at);
}

// The document's TS as a number.
inline std::int64_t StampOf(const std::string& document) {
    const auto at = document.find("<TS>") + 4;
    return std::stoll(document.substr(at, 14));
}

// Hundredths of an amount of the JSON export ("12.00").
inline std::int64_t ExportedHundredths(const nlohmann::json& amount) {
    std::string text = amount.get<std::string>();
    EXPECT_EQ(text.find('.'), text.size() - 3) << text;
    text.erase(text.size() - 3, 1);
    return std::stoll(text);
}

// The figures that the JSON export (export/json_export.h) gives for the Z-reports among
// `documents`, added up by day of their timestamp, by payment form and by tax group: what the
// turnover must equal. Link tavrelo_export, tavrelo_platform_xml and nlohmann_json.
struct ExportedTurnover {
    std::map<int, overview::SalesAndReturns> days;  // yyyymmdd
    std::map<std::int64_t, overview::SalesAndReturns> forms;
    std::map<std::string, overview::TaxGroupTurnover> groups;
    int z_reports = 0;

    explicit ExportedTurnover(const std::vector<std::string>& documents) {
        std::vector<std::string> reports;
        for (const std::string& document : documents) {
            if (IsZReport(document)) reports.push_back(document);
        }
        WalkedTape tape(archive::ResponseText(reports));
        const nlohmann::json json = nlohmann::json::parse(ExportJson(tape.model, tape.numbers));
        for (const nlohmann::json& document : json) {
            const std::string stamp = document.at("timestamp").get<std::string>();  // yyyy-mm-dd
            const int day = std::stoi(stamp.substr(0, 4) + stamp.substr(5, 2) + stamp.substr(8, 2));
            ++z_reports;
            overview::SalesAndReturns& sum = days[day];
            const nlohmann::json& z = document.at("z_report");
            for (const nlohmann::json& pay : z.at("payments")) {
                const std::int64_t sales = ExportedHundredths(pay.at("sales"));
                const std::int64_t returns = ExportedHundredths(pay.at("returns"));
                sum.sales += sales;
                sum.returns += returns;
                overview::SalesAndReturns& form = forms[pay.at("form").get<std::int64_t>()];
                form.sales += sales;
                form.returns += returns;
            }
            for (const nlohmann::json& tax : z.at("taxes")) {
                overview::TaxGroupTurnover& group = groups[tax.at("tax_group").get<std::string>()];
                group.turnover.sales += ExportedHundredths(tax.at("sales"));
                group.turnover.returns += ExportedHundredths(tax.at("returns"));
                group.tax.sales += ExportedHundredths(tax.at("tax_sales"));
                group.tax.returns += ExportedHundredths(tax.at("tax_returns"));
                group.levy.sales += ExportedHundredths(tax.at("levy_sales"));
                group.levy.returns += ExportedHundredths(tax.at("levy_returns"));
            }
        }
    }

    overview::SalesAndReturns Total() const {
        overview::SalesAndReturns total;
        for (const auto& [day, sum] : days) {
            total.sales += sum.sales;
            total.returns += sum.returns;
        }
        return total;
    }
};

}  // namespace tavrelo::testing
