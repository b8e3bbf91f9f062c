// Agents and visitors talking through the hub, once per transport.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { connect, sleep, transports } from './lib/hub.mjs';
import { claim, newVisitor, request, signUp, visitorApi } from './lib/rest.mjs';
import { startServer } from './lib/server.mjs';

let server;
before(async () => (server = await startServer()));
after(() => server?.stop());

const open = [];
async function hub(token, transport, options) {
  const connected = await connect(server.url, token, transport, options);
  open.push(connected.connection);
  return connected;
}
after(() => Promise.all(open.map((c) => c.stop())));

// A workspace with its agent connected, and one visitor connected (its token as a bearer header).
async function workspace(transport) {
  const owner = await signUp(server.url);
  const visitor = await newVisitor(server.url, owner.licenseKey);
  return {
    owner,
    visitor,
    says: visitorApi(server.url, visitor),
    agentHub: await hub(owner.token, transport),
    visitorHub: await hub(visitor.visitorToken, transport, { tokenFactory: true }),
  };
}

// The client wraps a refused negotiation; the status survives only in its message.
const refusedWith401 = (error) => /Status code '401'/.test(error.message);
const fromVisitor = (body) => (m) => m.senderType === 'Visitor' && m.body === body;

for (const transport of Object.keys(transports)) {
  describe(transport, () => {
    test('an agent and a visitor exchange messages both ways', async () => {
      const w = await workspace(transport);
      const sent = await w.says.say('안녕하세요, 배송 문의입니다');
      const atAgent = await w.agentHub.received.next('MessageReceived', fromVisitor('안녕하세요, 배송 문의입니다'));
      assert.equal(atAgent.id, sent.id);
      assert.equal(atAgent.conversationId, sent.conversationId);
      assert.equal(atAgent.senderId, w.visitor.visitorId);
      await w.visitorHub.received.next('MessageReceived', (m) => m.id === sent.id);

      await claim(server.url, w.owner.token, sent.conversationId);
      await w.agentHub.connection.invoke('SendMessage', sent.conversationId, '오늘 발송됩니다.\n감사합니다.');
      const reply = await w.visitorHub.received.next('MessageReceived', (m) => m.senderType === 'Agent');
      assert.equal(reply.body, '오늘 발송됩니다.\n감사합니다.');
      assert.equal(reply.senderId, w.owner.agentId);
      assert.equal(reply.conversationId, sent.conversationId);
      // The agent's own message comes back to the agent too: the console never adds it by itself.
      await w.agentHub.received.next('MessageReceived', (m) => m.id === reply.id);

      const thread = await w.says.thread();
      assert.deepEqual(
        thread.messages.filter((m) => m.senderType !== 'System').map((m) => m.body),
        ['안녕하세요, 배송 문의입니다', '오늘 발송됩니다.\n감사합니다.'],
      );
    });

    test("the visitor's draft and typing reach the agent", async () => {
      const w = await workspace(transport);
      const { conversationId } = await w.says.say('질문 있어요');
      await w.says.draft('사이즈가');
      const draft = await w.agentHub.received.next('Draft', (d) => d.body === '사이즈가');
      assert.equal(draft.conversationId, conversationId);
      await w.says.typing(true);
      const typing = await w.agentHub.received.next('Typing', (t) => t.isTyping === true);
      assert.equal(typing.conversationId, conversationId);
      assert.equal(typing.who, 'visitor');
      await w.says.typing(false);
      await w.agentHub.received.next('Typing', (t) => t.isTyping === false);
    });

    test('a close reaches both, and a message to the closed conversation is rejected', async () => {
      const w = await workspace(transport);
      const { conversationId } = await w.says.say('감사합니다');
      await claim(server.url, w.owner.token, conversationId);
      await w.agentHub.connection.invoke('CloseConversation', conversationId);
      assert.equal(await w.agentHub.received.next('ConversationClosed', (id) => id === conversationId), conversationId);
      assert.equal(await w.visitorHub.received.next('ConversationClosed', (id) => id === conversationId), conversationId);

      await w.agentHub.connection.invoke('SendMessage', conversationId, '하나 더요').catch(() => {});
      const rejected = await w.agentHub.received.next('SendRejected');
      assert.equal(rejected.conversationId, conversationId);
      assert.equal(typeof rejected.reason, 'string');
      assert.ok(rejected.reason.length > 0);
      assert.ok(!w.visitorHub.received.all.some((e) => e.name === 'MessageReceived' && e.arg.body === '하나 더요'));
    });

    test('a bad token is refused at negotiate and on REST', async () => {
      const forged = 'forged-token';
      await assert.rejects(connect(server.url, forged, transport), refusedWith401);
      await assert.rejects(connect(server.url, forged, transport, { tokenFactory: true }), refusedWith401);
      const rest = await request(server.url, 'GET', '/api/agent/conversations', { token: forged });
      assert.equal(rest.status, 401);
      assert.equal(typeof rest.body?.error, 'string');
    });

    test("an agent never receives another workspace's events", async () => {
      const mine = await workspace(transport);
      const theirs = await workspace(transport);
      const { conversationId } = await mine.says.say('비밀 주문');
      await mine.says.draft('비밀 초안');
      await mine.says.typing(true);
      await mine.agentHub.received.next('MessageReceived', fromVisitor('비밀 주문'));
      await mine.agentHub.received.next('Typing');
      await claim(server.url, mine.owner.token, conversationId);
      await mine.agentHub.connection.invoke('CloseConversation', conversationId);
      await mine.agentHub.received.next('ConversationClosed');

      // The other workspace's agent cannot act on it either.
      await theirs.agentHub.connection.invoke('SendMessage', conversationId, '끼어들기').catch(() => {});
      await sleep(300);
      const leaked = theirs.agentHub.received.all.filter(
        (e) => e.name !== 'SendRejected' && JSON.stringify(e.arg ?? null).includes(conversationId),
      );
      assert.deepEqual(leaked, []);
      assert.ok(!theirs.agentHub.received.all.some((e) => e.name === 'MessageReceived'));
      assert.ok(!theirs.agentHub.received.all.some((e) => ['Draft', 'Typing'].includes(e.name)));
      assert.ok(!mine.visitorHub.received.all.some((e) => e.arg?.body === '끼어들기'));
    });
  });
}
