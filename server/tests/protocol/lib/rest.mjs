// The REST calls the scenarios need: agent sign-up, the visitor API, a few agent operations.
import { randomUUID } from 'node:crypto';

export async function request(base, method, path, { token, body } = {}) {
  const headers = {};
  if (token) headers.authorization = `Bearer ${token}`;
  if (body !== undefined) headers['content-type'] = 'application/json';
  const res = await fetch(base + path, {
    method,
    headers,
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await res.text();
  let json = null;
  try {
    json = text ? JSON.parse(text) : null;
  } catch {
    json = null;
  }
  return { status: res.status, body: json };
}

async function ok(base, method, path, options) {
  const res = await request(base, method, path, options);
  if (res.status < 200 || res.status > 299)
    throw new Error(`${method} ${path} answered ${res.status}: ${JSON.stringify(res.body)}`);
  return res.body;
}

// A new workspace and its owner: { token, agentId, licenseKey }.
export function signUp(base, name = 'Agent') {
  const suffix = randomUUID().slice(0, 8);
  return ok(base, 'POST', '/api/auth/signup', {
    body: { email: `agent-${suffix}@example.test`, password: `pw-${randomUUID()}`, name, workspaceName: `Shop ${suffix}` },
  });
}

// A visitor of the workspace's site: { visitorId, visitorToken, number }.
export function newVisitor(base, licenseKey, name = 'Visitor') {
  return ok(base, 'POST', '/api/widget/visitors', { body: { licenseKey, name, currentUrl: 'https://shop.example/' } });
}

export const visitorApi = (base, visitor) => ({
  say: (body) => ok(base, 'POST', '/api/widget/messages', { token: visitor.visitorToken, body: { body } }),
  draft: (body) => ok(base, 'PUT', '/api/widget/draft', { token: visitor.visitorToken, body: { body } }),
  typing: (isTyping) => ok(base, 'PUT', '/api/widget/typing', { token: visitor.visitorToken, body: { isTyping } }),
  thread: () => ok(base, 'GET', '/api/widget/messages', { token: visitor.visitorToken }),
});

export const claim = (base, token, conversationId) =>
  ok(base, 'POST', `/api/agent/conversations/${encodeURIComponent(conversationId)}/claim`, { token });
