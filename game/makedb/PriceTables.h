// Readers of the price files of the database build: the trade prices of the
// goods and the one record of price development factors.
#pragma once

#include "game/db/DataBase.h"

#include <cstdint>

// Writes the prices of the numbered table of the file into the goods' records.
void dbReadTradePrices(const char* name, int32_t table);

// Reads "text:pricedev.db" and adds one record to the table holding, for each
// good of unit type id 11 to 34, the development value the file gives (1.0 when
// it gives none) and a price factor of 1.0.
void dbReadPriceDevelopment(DataBase* database, uint32_t table);
