import { computed, ref } from 'vue'
import { defineStore } from 'pinia'
import { api, setTokenProvider, setUnauthorizedHandler } from '../api.js'
import { readItem, removeItem, writeItem } from '../storage.js'
import { loadPage } from '../navigate.js'

export const TOKEN_KEY = 'tv:agentToken'
export const AGENT_ID_KEY = 'tv:agentId'
export const AGENT_NAME_KEY = 'tv:agentName'
export const UNREAD_KEY_PREFIX = 'tv:unread:'

// Where a refused token sends the page, whichever base the console started under.
const SIGNED_OUT_PATH = '/console/'

export const useAuthStore = defineStore('auth', () => {
  const token = ref(readItem(TOKEN_KEY) || null)
  const agentId = ref(readItem(AGENT_ID_KEY) || null)
  const agentName = ref(readItem(AGENT_NAME_KEY) || null)
  const isAuthed = computed(() => !!token.value)

  function persist() {
    if (token.value) {
      writeItem(TOKEN_KEY, token.value)
      writeItem(AGENT_ID_KEY, agentId.value ?? '')
      writeItem(AGENT_NAME_KEY, agentName.value ?? '')
    } else {
      removeItem(TOKEN_KEY)
      removeItem(AGENT_ID_KEY)
      removeItem(AGENT_NAME_KEY)
    }
  }

  async function login(email, password) {
    const answer = await api.auth.login(email, password)
    token.value = answer?.token ?? null
    agentId.value = answer?.agentId ?? null
    agentName.value = answer?.name ?? null
    persist()
  }

  async function signup(email, password, name, workspaceName) {
    const answer = await api.auth.signup(email, password, name, workspaceName)
    token.value = answer?.token ?? null
    agentId.value = answer?.agentId ?? null
    agentName.value = name ? name : email
    persist()
    return answer
  }

  function logout() {
    if (agentId.value) removeItem(UNREAD_KEY_PREFIX + agentId.value)
    token.value = null
    agentId.value = null
    agentName.value = null
    persist()
  }

  setTokenProvider(() => token.value)
  setUnauthorizedHandler(() => {
    logout()
    loadPage(SIGNED_OUT_PATH)
  })

  return { token, agentId, agentName, isAuthed, login, signup, logout }
})
