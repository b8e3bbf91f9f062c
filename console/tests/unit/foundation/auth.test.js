import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { apiRequest } from '../../../api.js'
import { loadPage } from '../../../navigate.js'
import { useAuthStore } from '../../../stores/auth.js'

vi.mock('../../../navigate.js', () => ({ loadPage: vi.fn(), reloadPage: vi.fn() }))

const fetchMock = vi.fn()
const jsonAnswer = (status, value) =>
  new Response(JSON.stringify(value), { status, headers: { 'content-type': 'application/json' } })

function storedSession() {
  return ['tv:agentToken', 'tv:agentId', 'tv:agentName'].map((key) => localStorage.getItem(key))
}

beforeEach(() => {
  localStorage.clear()
  fetchMock.mockReset()
  vi.stubGlobal('fetch', fetchMock)
  vi.mocked(loadPage).mockReset()
  setActivePinia(createPinia())
})

describe('auth store', () => {
  it('starts signed out with nothing stored, and restores a stored session', () => {
    expect(useAuthStore().isAuthed).toBe(false)
    localStorage.setItem('tv:agentToken', 't1')
    localStorage.setItem('tv:agentId', 'a1')
    localStorage.setItem('tv:agentName', 'Kim')
    setActivePinia(createPinia())
    const auth = useAuthStore()
    expect([auth.token, auth.agentId, auth.agentName, auth.isAuthed]).toEqual(['t1', 'a1', 'Kim', true])
  })

  it('accepts a token stored without id or name', () => {
    localStorage.setItem('tv:agentToken', 't1')
    const auth = useAuthStore()
    expect([auth.isAuthed, auth.agentId, auth.agentName]).toEqual([true, null, null])
  })

  it('stores token, id and the server name after login', async () => {
    fetchMock.mockResolvedValueOnce(jsonAnswer(200, { token: 't1', agentId: 'a1', name: '김상담' }))
    const auth = useAuthStore()
    await auth.login('kim@example.com', 'pw')
    expect(storedSession()).toEqual(['t1', 'a1', '김상담'])
    expect(auth.isAuthed).toBe(true)
  })

  it('stores the empty text for a login answer without a name', async () => {
    fetchMock.mockResolvedValueOnce(jsonAnswer(200, { token: 't1', agentId: 'a1' }))
    const auth = useAuthStore()
    await auth.login('kim@example.com', 'pw')
    expect(auth.agentName).toBeNull()
    expect(storedSession()).toEqual(['t1', 'a1', ''])
  })

  it('keeps state and storage on a failed login', async () => {
    fetchMock.mockResolvedValueOnce(jsonAnswer(401, { error: 'bad' }))
    const auth = useAuthStore()
    await expect(auth.login('kim@example.com', 'x')).rejects.toMatchObject({ status: 401 })
    expect(auth.isAuthed).toBe(false)
    expect(storedSession()).toEqual([null, null, null])
    expect(loadPage).not.toHaveBeenCalled()
  })

  it.each([
    ['a name', 'Kim', 'Kim'],
    ['an empty name', '', 'new@example.com'],
  ])('names the agent after sign-up with %s', async (_, name, expected) => {
    const answer = { token: 't2', agentId: 'a2', licenseKey: 'LK-1', name: 'ignored' }
    fetchMock.mockResolvedValueOnce(jsonAnswer(200, answer))
    const auth = useAuthStore()
    expect(await auth.signup('new@example.com', 'password1', name, 'WS')).toEqual(answer)
    expect(storedSession()).toEqual(['t2', 'a2', expected])
  })

  it("logs out: removes the session and this agent's unread map only", () => {
    localStorage.setItem('tv:agentToken', 't1')
    localStorage.setItem('tv:agentId', 'A')
    localStorage.setItem('tv:agentName', 'Kim')
    localStorage.setItem('tv:unread:A', '{"c1":2}')
    localStorage.setItem('tv:unread:B', '{"c9":1}')
    const auth = useAuthStore()
    auth.logout()
    expect(storedSession()).toEqual([null, null, null])
    expect(localStorage.getItem('tv:unread:A')).toBeNull()
    expect(localStorage.getItem('tv:unread:B')).toBe('{"c9":1}')
    expect([auth.token, auth.agentId, auth.agentName, auth.isAuthed]).toEqual([null, null, null, false])
  })

  it('wires the API client: token on requests, sign-out and /console/ on 401', async () => {
    localStorage.setItem('tv:agentToken', 't1')
    localStorage.setItem('tv:agentId', 'A')
    const auth = useAuthStore()
    fetchMock.mockResolvedValueOnce(jsonAnswer(200, []))
    await apiRequest('/api/agent/macros')
    expect(fetchMock.mock.calls[0][1].headers.authorization).toBe('Bearer t1')

    fetchMock.mockResolvedValueOnce(jsonAnswer(401, {}))
    await expect(apiRequest('/api/agent/macros')).rejects.toMatchObject({ status: 401 })
    expect(auth.isAuthed).toBe(false)
    expect(storedSession()).toEqual([null, null, null])
    expect(loadPage).toHaveBeenCalledExactlyOnceWith('/console/')
  })
})
