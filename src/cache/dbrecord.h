#pragma once

namespace fb {
class Query;
}

// One cached row of a master table. The cache owns its records and deletes them through
// this base.
class TDBRecord
{
public:
    virtual ~TDBRecord() = default;
    // Copies the columns of the dataset's current row (looked up by name) into the record.
    // Throws fb::Error when a column is missing or no row is current.
    virtual void LoadFromDataSet(const fb::Query &dataset) = 0;

protected:
    TDBRecord() = default;
    TDBRecord(const TDBRecord &) = default;
    TDBRecord &operator=(const TDBRecord &) = default;
};
