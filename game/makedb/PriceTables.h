// Readers of the price files of the database build: the trade prices of the
// goods and the one record of price development factors.
#pragma once

#include "game/db/DataBase.h"

#include <cstdint>

// Writes the prices of the numbered table of the file into the goods' records.
void dbReadTradePrices(const char* name, int32_t table);

// Reads "text:pricedev.db" and adds one record to the table holding a factor
// per good, by the good's unit type id from 35 to 58.
void dbReadPriceDevelopment(DataBase* database, uint32_t table);
