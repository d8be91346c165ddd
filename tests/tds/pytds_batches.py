"""Runs batches through python3-tds (a TDS client written independently of this project) and
prints what came back as JSON, one line per batch.

    pytds_batches.py PORT LOGIN PASSWORD < batches.json

batches.json is a list of {"sql": TEXT, "params": [..]?, "commit": true|false?, "cancel": true?, "events": true?}. All
batches run on one connection without autocommit; "commit" ends the transaction (true: commit, false: rollback); "cancel"
reads one row of the batch and cancels the rest (ATTENTION), printing {"cancelled": FIRST ROW}; "events" reads the whole
reply, going on after errors, and prints {"events": [...]}: in order, {"columns": [...], "rows": [...]} for a result set,
{"count": N} for a statement's row count and {"error": NUMBER} for an error. "cancelAfter": SECONDS sends ATTENTION
that long after the batch started, while the client waits for its reply, and prints {"attention": true|false (the reply
ended acknowledging it), "seconds": how long the batch took}.
Each output line is {"sets": [{"columns": [...], "rows": [[text, ...], ...]}], "rowcount": N} or
{"error": NUMBER, "message": TEXT}. Values are text: NULL, integers and decimals in plain digits,
bit as 0/1, date-times as yyyy-mm-dd hh:mm:ss.fff, floats with 6 significant digits."""
import datetime
import decimal
import json
import sys
import threading
import time

import pytds


def text(value):
    if value is None:
        return "NULL"
    if isinstance(value, bool):
        return "1" if value else "0"
    if isinstance(value, decimal.Decimal):
        plain = format(value, "f")
        if "." in plain:
            plain = plain.rstrip("0").rstrip(".")
        return plain
    if isinstance(value, float):
        return "%.6g" % value
    if isinstance(value, datetime.datetime):
        return "%04d-%02d-%02d %02d:%02d:%02d.%03d" % (value.year, value.month, value.day, value.hour,
                                                       value.minute, value.second, value.microsecond // 1000)
    if isinstance(value, datetime.date):
        return "%04d-%02d-%02d" % (value.year, value.month, value.day)
    if isinstance(value, bytes):
        return "0x" + value.hex().upper()
    return str(value)


def events(cursor, sql):
    """Everything the batch's reply carried, in order; an error does not stop the reading."""
    seen = []
    results = None
    more = None
    first = True
    while True:
        try:
            if first:
                first = False
                cursor.execute(sql)
                more = True
            elif cursor._session.state == pytds.tds_base.TDS_IDLE:
                break
            else:
                more = cursor.nextset()
        except pytds.Error as error:
            seen.append({"error": getattr(error, "number", 0)})
            continue
        if not more:
            # The batch's last DONE may carry the last statement's count.
            if cursor.rowcount != -1:
                seen.append({"count": cursor.rowcount})
            break
        # A new result set brings new column metadata; otherwise the step was a row count.
        if cursor._session.res_info is not None and cursor._session.res_info is not results:
            results = cursor._session.res_info
            seen.append({"columns": [d[0] for d in cursor.description],
                         "rows": [[text(v) for v in row] for row in cursor.fetchall()]})
        elif cursor.rowcount != -1:
            seen.append({"count": cursor.rowcount})
    return seen


def cancel_after(cursor, sql, seconds):
    """Sends ATTENTION from another thread while execute waits for the reply."""
    session = cursor._session
    timer = threading.Timer(seconds, session.put_cancel)
    started = time.monotonic()
    timer.start()
    try:
        cursor.execute(sql)
        while cursor.nextset():
            pass
    except pytds.Error:
        pass
    finally:
        timer.cancel()
    return {"attention": bool(session.done_flags & pytds.tds_base.TDS_DONE_CANCELLED),
            "seconds": round(time.monotonic() - started, 1)}


def main():
    port, login, password = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    batches = json.load(sys.stdin)
    connection = pytds.connect(server="127.0.0.1", port=port, user=login, password=password,
                               database="test", autocommit=False, login_timeout=30, timeout=120)
    cursor = connection.cursor()
    for batch in batches:
        if "commit" in batch:
            connection.commit() if batch["commit"] else connection.rollback()
            print(json.dumps({"sets": [], "rowcount": -1}), flush=True)
            continue
        if "cancelAfter" in batch:
            print(json.dumps(cancel_after(cursor, batch["sql"], batch["cancelAfter"])), flush=True)
            continue
        if batch.get("events"):
            print(json.dumps({"events": events(cursor, batch["sql"])}, ensure_ascii=False), flush=True)
            continue
        if batch.get("cancel"):
            cursor.execute(batch["sql"])
            first = cursor.fetchone()
            cursor.cancel()
            print(json.dumps({"cancelled": [text(v) for v in first]}, ensure_ascii=False), flush=True)
            continue
        try:
            params = batch.get("params")
            if params is not None:
                params = tuple(decimal.Decimal(p[1:]) if isinstance(p, str) and p.startswith("#") else p
                               for p in params)
            cursor.execute(batch["sql"], params)
            sets = []
            while True:
                if cursor.description:
                    sets.append({"columns": [d[0] for d in cursor.description],
                                 "rows": [[text(v) for v in row] for row in cursor.fetchall()]})
                if not cursor.nextset():
                    break
            print(json.dumps({"sets": sets, "rowcount": cursor.rowcount}, ensure_ascii=False), flush=True)
        except pytds.Error as error:
            print(json.dumps({"error": getattr(error, "number", 0), "message": str(error)},
                             ensure_ascii=False), flush=True)
    connection.close()


if __name__ == "__main__":
    main()
