// A client whose connection the server drops comes back by itself: the server restarts on the same
// port over the same database file, once per transport.
import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { buildConnection, transports } from './lib/hub.mjs';
import { newVisitor, signUp, visitorApi } from './lib/rest.mjs';
import { startServer } from './lib/server.mjs';

let dir;
before(async () => (dir = await mkdtemp(path.join(os.tmpdir(), 'telvy-reconnect-'))));
after(() => rm(dir, { recursive: true, force: true }));

for (const transport of Object.keys(transports)) {
  test(`${transport}: reconnects after the server restarts`, async (t) => {
    const db = path.join(dir, `${transport}.db`);
    let server = await startServer({ db });
    t.after(() => server.stop());
    const owner = await signUp(server.url);
    const visitor = await newVisitor(server.url, owner.licenseKey);

    const { connection, received } = buildConnection(server.url, owner.token, transport, { reconnect: true });
    t.after(() => connection.stop());
    await connection.start();
    const reconnecting = new Promise((resolve) => connection.onreconnecting(resolve));
    const reconnected = new Promise((resolve) => connection.onreconnected(resolve));
    const firstId = connection.connectionId;

    await server.stop();
    await reconnecting;
    server = await startServer({ db, port: server.port });
    const newId = await reconnected;
    assert.equal(connection.state, 'Connected');
    assert.ok(newId && newId !== firstId);

    // Events flow over the new connection.
    await visitorApi(server.url, visitor).say('다시 연결됐나요?');
    const message = await received.next('MessageReceived', (m) => m.body === '다시 연결됐나요?');
    assert.equal(message.senderType, 'Visitor');
  });
}
